#include "shell/lua/LuaFileLoader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/Crc32.h"
#include "shell/assets/DamagedFiles.h"
#include "shell/assets/XLoader.h"
#include "shell/core/Defines.h"

namespace shell {

std::string LuaFileLoader::persistantFolder() {
  return engine::files::join(Defines::PersistentDataPath(), Defines::LuaScriptFolderName);
}

std::string LuaFileLoader::streamBaseFolder() {
  std::string folder = engine::files::join(Defines::StreamingAssetsPath(), "scripts");
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder;
}

std::string LuaFileLoader::ScriptKey(std::string_view moduleName) {
  std::string key(moduleName);
  std::replace(key.begin(), key.end(), '.', '/');
  // tolower needs a value in the unsigned char range, so a byte above 127 must not reach it as a
  // negative char.
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::replace(key.begin(), key.end(), '/', '+');
  return AssetKit::Md5Sum(key);
}

std::optional<std::string> LuaFileLoader::Load(const std::string& fn) {
  const auto& checklist = XLoader::CurrentCheckList;
  if (!checklist) {
    engine::Debug::LogError("[LuaFileLoader.Load] no checklist is current, can not load module {0}", fn);
    return std::nullopt;
  }
  auto script = checklist->GetScript(ScriptKey(fn));
  if (!script) return std::nullopt;

  if (script->location == XChecklist::Location::Streaming) {
    const std::string path = streamBaseFolder() + "/" + script->FullName();
    auto bytes = AssetKit::LoadBytesFromStreamingAssets(path);
    if (!bytes) throw std::runtime_error(fmt::format("[LuaFileLoader.Load] can't read module {0} from {1}", fn, path));
    D(*bytes);
    return bytes;
  }
  const std::string path = engine::files::join(persistantFolder(), script->FullName());
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  auto bytes = engine::files::read(path);
  if (!bytes) throw std::runtime_error(fmt::format("[LuaFileLoader.Load] can't read module {0} from {1}", fn, path));
  // Downloaded files can be damaged on the device; such a one is never run, and the next update replaces it.
  if (const uint32_t crc = Crc32::Compute(*bytes); crc != script->checksum) {
    DamagedFiles::Record(*script, fmt::format("module {0}: its CRC-32 is {1}", fn, crc));
    return std::nullopt;
  }
  D(*bytes);
  return bytes;
}

std::string& LuaFileLoader::D(std::string& data_bytes) {
  Scramble(data_bytes, Defines::ScriptKey);
  return data_bytes;
}

void LuaFileLoader::Scramble(std::string& bytes, std::string_view key) {
  // Without this return, i % key.size() would divide by zero. With a 3-byte key, bytes 0 to 3 use
  // key bytes 0, 1, 2, 0.
  if (key.empty()) return;
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
}

std::optional<std::string> LuaFileLoader::LoadFrom(const std::string& dir, const std::string& fn) {
  return engine::files::read(engine::files::join(dir, fn + ".lua"));
}

}  // namespace shell
