/*
 * Keeps a JSON list of damaged content files in persistent storage and moves obstructing entries
 * out of the way. No list is held in memory: Record and Forget each read it with List, change that
 * copy and hand it whole to _Write. An absent file means an empty list, and Forget deletes the
 * file with its last entry, because InstalledContent::Check takes the mere presence of the file as
 * recorded damage.
 */
#include "shell/assets/DamagedFiles.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "shell/core/Defines.h"

namespace shell {

namespace fs = std::filesystem;

std::string DamagedFiles::_Path() { return engine::files::join(Defines::PersistentDataPath(), kFileName); }

// Any type other than Bundle is filed under the script folder, so this is meant for bundle and
// script records.
std::string DamagedFiles::EntryOf(const checklist::File& file) {
  const std::string_view folder =
      file.Type() == checklist::RecordType::Bundle ? Defines::BundleFolderName : Defines::LuaScriptFolderName;
  return std::string(folder) + "/" + file.FullName();
}

std::vector<std::string> DamagedFiles::List() {
  std::error_code ec;
  if (!fs::exists(_Path(), ec)) return {};
  auto text = engine::files::read(_Path());
  std::vector<std::string> entries;
  rapidjson::Document document;
  // The iterative parser keeps its state on the heap, so deep nesting in the file cannot exhaust
  // the call stack.
  if (text) document.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
  if (!text || document.HasParseError() || !document.IsObject() || !document.HasMember("files") ||
      !document["files"].IsArray()) {
    // A list that cannot be read counts as empty here; the file itself stays until the next Record
    // replaces it.
    engine::Debug::LogError("[DamagedFiles] {0} cannot be read; it is written anew", _Path());
    return entries;
  }
  for (const auto& entry : document["files"].GetArray())
    if (entry.IsString()) entries.emplace_back(entry.GetString(), entry.GetStringLength());
  return entries;
}

bool DamagedFiles::_Write(const std::vector<std::string>& entries) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("files");
  writer.StartArray();
  for (const auto& entry : entries) writer.String(entry.data(), static_cast<rapidjson::SizeType>(entry.size()));
  writer.EndArray();
  writer.EndObject();
  std::string error;
  if (engine::files::writeAtomic(_Path(), std::string_view(buffer.GetString(), buffer.GetSize()), &error)) return true;
  engine::Debug::LogError("[DamagedFiles] cannot write {0}: {1}", _Path(), error);
  return false;
}

void DamagedFiles::Record(const checklist::File& file, std::string_view why) { Record({EntryOf(file)}, why); }

// Logs every call, even for entries already listed, but writes only when the list grows. With 13
// entries, the first 10 get a line each and the eleventh turn logs "and 3 more".
void DamagedFiles::Record(const std::vector<std::string>& entries, std::string_view why) {
  if (entries.empty()) return;
  auto known = List();
  std::unordered_set<std::string> listed(known.begin(), known.end());
  bool changed = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    // A whole folder gone is one line per file up to a point, then one line for the rest.
    if (i < kLinesPerRecord)
      engine::Debug::LogError("[DamagedFiles] {0} is damaged ({1}): the next update fetches it again", entries[i], why);
    else if (i == kLinesPerRecord)
      engine::Debug::LogError("[DamagedFiles] and {0} more files are damaged ({1})", entries.size() - i, why);
    // The insert fails both for an entry already in the file and for one repeated within this
    // call, so the list stays free of duplicates.
    if (!listed.insert(entries[i]).second) continue;
    known.push_back(entries[i]);
    changed = true;
  }
  if (changed) _Write(known);
}

void DamagedFiles::Forget(const std::vector<std::string>& entries) {
  if (entries.empty()) return;
  auto known = List();
  const size_t before = known.size();
  std::erase_if(known, [&](const std::string& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  });
  // None of the entries was listed, so the file is left untouched.
  if (known.size() == before) return;
  if (!known.empty()) {
    _Write(known);
    return;
  }
  // The last entry is gone: an empty list left on disk would still make InstalledContent::Check
  // repeat its full listing at each start.
  std::error_code ec;
  fs::remove(_Path(), ec);
  if (!ec) engine::files::syncFolder(Defines::PersistentDataPath());
}

bool DamagedFiles::MoveAside(const std::string& path, std::string_view why) {
  const std::string folder = engine::files::join(Defines::PersistentDataPath(), kMovedAsideFolder);
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string name = fs::path(path).filename().string();
  std::string target = engine::files::join(folder, name);
  // Tries "bundle", then "bundle.1", "bundle.2" and so on. The status is that of the entry itself,
  // so a dangling link also counts as taken and is not overwritten by the rename.
  for (int n = 1; fs::symlink_status(target, ec).type() != fs::file_type::not_found; ++n)
    target = engine::files::join(folder, name + "." + std::to_string(n));
  // A failure to create the folder above was not reported there; it shows up here as a failed
  // rename.
  fs::rename(path, target, ec);
  if (ec) {
    engine::Debug::LogError("[DamagedFiles] cannot move {0} aside: {1}", path, ec.message());
    return false;
  }
  engine::Debug::LogError("[DamagedFiles] {0} {1}: moved aside to {2}", path, why, target);
  // The rename changed two folders, the one left and the one entered, so both are synced.
  engine::files::syncFolder(fs::path(path).parent_path().string());
  engine::files::syncFolder(folder);
  return true;
}

}  // namespace shell
