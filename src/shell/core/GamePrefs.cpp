#include "shell/core/GamePrefs.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <filesystem>
#include <optional>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "shell/core/Defines.h"

namespace shell {
namespace {

PrefsData& record() {
  static PrefsData data;
  return data;
}

// Parses the file's text. Returns nothing for JSON null; throws std::runtime_error naming the fault when
// the text is not JSON of the right shape.
std::optional<PrefsData> parse(const std::string& text) {
  rapidjson::Document doc;
  doc.Parse(text.c_str(), text.size());
  if (doc.HasParseError())
    throw std::runtime_error(std::string("not valid JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                             " at offset " + std::to_string(doc.GetErrorOffset()));
  if (doc.IsNull()) return std::nullopt;
  if (!doc.IsObject()) throw std::runtime_error("the document is not a JSON object");

  PrefsData out;
  if (auto it = doc.FindMember("IntPrefs"); it != doc.MemberEnd() && !it->value.IsNull()) {
    if (!it->value.IsObject()) throw std::runtime_error("\"IntPrefs\" is not an object");
    for (auto& m : it->value.GetObject()) {
      if (!m.value.IsInt())
        throw std::runtime_error("\"IntPrefs\" value of \"" + std::string(m.name.GetString()) +
                                 "\" is not a 32-bit integer");
      out.IntPrefs[std::string(m.name.GetString(), m.name.GetStringLength())] = m.value.GetInt();
    }
  }
  if (auto it = doc.FindMember("StrPrefs"); it != doc.MemberEnd() && !it->value.IsNull()) {
    if (!it->value.IsObject()) throw std::runtime_error("\"StrPrefs\" is not an object");
    for (auto& m : it->value.GetObject()) {
      if (!m.value.IsString())
        throw std::runtime_error("\"StrPrefs\" value of \"" + std::string(m.name.GetString()) +
                                 "\" is not a string");
      out.StrPrefs[std::string(m.name.GetString(), m.name.GetStringLength())] = std::string(m.value.GetString(), m.value.GetStringLength());
    }
  }
  return out;
}

std::string serialize(const PrefsData& data) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("IntPrefs");
  writer.StartObject();
  for (auto& [k, v] : data.IntPrefs) {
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

void GamePrefs::ResetForTests() { record() = PrefsData{}; }

void GamePrefs::Load() {
  std::string path = Defines::PreferencesFilePath();
  engine::Debug::Log("Load gamePrefs path:{0}", path);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  auto text = engine::files::read(path);
  if (!text) {
    engine::Debug::LogError("GamePrefs Load failed: cannot read {0}; starting with empty preferences", path);
    record() = PrefsData{};
    return;
  }
  try {
    if (auto parsed = parse(*text)) record() = std::move(*parsed);
  } catch (const std::runtime_error& e) {
    engine::Debug::LogError("GamePrefs Load failed: {0} in {1}; starting with empty preferences", e.what(), path);
    record() = PrefsData{};
  }
}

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
  return it == record().IntPrefs.end() ? defaultValue : it->second;
}

void GamePrefs::SetInt(const std::string& key, int32_t value) { record().IntPrefs[key] = value; }

void GamePrefs::SaveInt(const std::string& key, int32_t value) {
  SetInt(key, value);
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
