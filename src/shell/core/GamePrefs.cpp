/*
 * Keeps the preferences in one record in memory and mirrors it to a JSON file. Load parses into a
 * separate record and swaps it in only when parsing has succeeded, while Save writes the whole
 * record out. Getters and plain setters touch memory only; SaveInt and SaveString set a value and
 * then write everything. The record is also joined to the process state, so that it can be emptied
 * together with the rest of the shell's state.
 */
#include "shell/core/GamePrefs.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <fmt/format.h>

#include <filesystem>
#include <optional>

#include "platform/engine/ProcessState.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/JsonText.h"
#include "shell/core/Defines.h"

namespace shell {
namespace {

PrefsData& record() {
  // Built on first use, so it is ready even for a call made during static initialisation.
  static PrefsData data;
  return data;
}

// Parses the file's text. Returns nothing for JSON null; throws std::runtime_error naming the fault when
// the text is not a JSON object. A member or value of the wrong type is skipped with a log line.
std::optional<PrefsData> parse(const std::string& text, const std::string& path) {
  rapidjson::Document doc;
  std::string error;
  if (!engine::JsonText::Parse(text, doc, error)) throw std::runtime_error("not valid JSON: " + error);
  if (doc.IsNull()) return std::nullopt;
  if (!doc.IsObject()) throw std::runtime_error("the document is not a JSON object");

  auto skip = [&](const std::string& what) {
    engine::Debug::LogError("GamePrefs Load: {0} in {1}; the entry is skipped", what, path);
  };
  // The members of map `name` whose values `accept` takes.
  auto readMap = [&](const char* name, auto accept) {
    auto it = doc.FindMember(name);
    // A missing or null map counts as empty and is not logged, so a file with only one of the two
    // maps loads quietly.
    if (it == doc.MemberEnd() || it->value.IsNull()) return;
    if (!it->value.IsObject()) return skip(fmt::format("\"{0}\" is not an object", name));
    for (auto& m : it->value.GetObject())
      if (!accept(engine::JsonText::String(m.name), m.value))
        skip(fmt::format("\"{0}\" value of \"{1}\" has the wrong type", name, engine::JsonText::String(m.name)));
  };

  PrefsData out;
  readMap("IntPrefs", [&](std::string key, const rapidjson::Value& v) {
    // True only for whole numbers that fit a signed 32-bit integer: 3000000000 and 1.5 are
    // skipped, not cut down.
    if (!v.IsInt()) return false;
    out.IntPrefs[std::move(key)] = v.GetInt();
    return true;
  });
  readMap("StrPrefs", [&](std::string key, const rapidjson::Value& v) {
    if (!v.IsString()) return false;
    out.StrPrefs[std::move(key)] = engine::JsonText::String(v);
    return true;
  });
  return out;
}

// Both maps are written even when empty, and std::map iterates in key order, so equal records give
// identical text.
std::string serialize(const PrefsData& data) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("IntPrefs");
  writer.StartObject();
  for (auto& [k, v] : data.IntPrefs) {
    // The explicit length keeps a key that contains a zero character whole.
    writer.Key(k.c_str(), static_cast<rapidjson::SizeType>(k.size()));
    writer.Int(v);
  }
  writer.EndObject();
  writer.Key("StrPrefs");
  writer.StartObject();
  for (auto& [k, v] : data.StrPrefs) {
    writer.Key(k.c_str(), static_cast<rapidjson::SizeType>(k.size()));
    writer.String(v.c_str(), static_cast<rapidjson::SizeType>(v.size()));
  }
  writer.EndObject();
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

PrefsData& GamePrefs::data() { return record(); }

void GamePrefs::reset() { record() = PrefsData{}; }

// The constant exists for the side effect of its initialiser, which registers reset before main
// runs.
[[maybe_unused]] const bool resetJoined =
    engine::ProcessState::join("core.GamePrefs", engine::ProcessState::Stage::Shell, &GamePrefs::reset);

void GamePrefs::Load() {
  std::string path = Defines::PreferencesFilePath();
  engine::Debug::Log("Load gamePrefs path:{0}", path);
  std::error_code ec;
  // With this overload a check that fails also reads as absent, so the record in memory stays as
  // it is.
  if (!std::filesystem::exists(path, ec)) return;
  if (!std::filesystem::is_regular_file(path, ec)) {
    engine::Debug::LogError("GamePrefs Load failed: {0} is not a regular file; starting with empty preferences", path);
    record() = PrefsData{};
    return;
  }
  auto text = engine::files::read(path);
  if (!text) {
    engine::Debug::LogError("GamePrefs Load failed: cannot read {0}; starting with empty preferences", path);
    record() = PrefsData{};
    return;
  }
  try {
    // The record is replaced only after parse has returned. A null document yields no value and
    // leaves the old record, while a throw skips the move and lands in the handler, which empties
    // it.
    if (auto parsed = parse(*text, path)) record() = std::move(*parsed);
  } catch (const std::runtime_error& e) {
    engine::Debug::LogError("GamePrefs Load failed: {0} in {1}; starting with empty preferences", e.what(), path);
    record() = PrefsData{};
  }
}

// The file is replaced by the record as it stands, so a Save before the first Load drops the
// entries that only the file held.
bool GamePrefs::Save() {
  std::string path = Defines::PreferencesFilePath();
  engine::Debug::Log("Save gamePrefs path:{0}", path);
  std::string error;
  if (!engine::files::writeAtomic(path, serialize(record()), &error)) {
    engine::Debug::LogError("GamePrefs Save Exception : " + error);
    return false;
  }
  return true;
}

int32_t GamePrefs::GetInt(const std::string& key, int32_t defaultValue) {
  auto it = record().IntPrefs.find(key);
  // Looks up with find instead of operator[], which would insert the missing key and let the next
  // Save write it.
  return it == record().IntPrefs.end() ? defaultValue : it->second;
}

// Changes memory only; the value is lost with the process unless a Save follows.
void GamePrefs::SetInt(const std::string& key, int32_t value) { record().IntPrefs[key] = value; }

void GamePrefs::SaveInt(const std::string& key, int32_t value) {
  SetInt(key, value);
  // A failed write is logged by Save and not reported to the caller; the new value stays in memory
  // either way.
  Save();
}

std::string GamePrefs::GetString(const std::string& key, const std::string& defaultValue) {
  auto it = record().StrPrefs.find(key);
  return it == record().StrPrefs.end() ? defaultValue : it->second;
}

void GamePrefs::SetString(const std::string& key, const std::string& value) { record().StrPrefs[key] = value; }

void GamePrefs::SaveString(const std::string& key, const std::string& value) {
  SetString(key, value);
  Save();
}

}  // namespace shell
