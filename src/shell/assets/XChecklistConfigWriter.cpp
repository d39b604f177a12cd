/*
 * Turns a checklist into JSON text by walking its five lists and then its version through one set
 * of templates. The RapidJSON writer is a type parameter because PrettyWriter hides Writer's
 * methods rather than overriding them, so calls through a base reference would lose the
 * indentation. Output is appended to the caller's buffer, which is not cleared first.
 */
#include "shell/assets/XChecklistConfigWriter.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

namespace shell::checklist {
namespace {

template <class Writer>
void writeText(Writer& w, const char* key, std::string_view text) {
  w.Key(key);
  w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// An absent list becomes null and an empty one [], so the two stay distinct in the file.
template <class Writer, class Names>
void writeNames(Writer& w, const char* key, const std::optional<Names>& names) {
  w.Key(key);
  if (!names) {
    w.Null();
    return;
  }
  w.StartArray();
  for (const auto& name : *names) w.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
  w.EndArray();
}

// The number goes out as it is, so a value that matches no enumerator is written unchanged.
template <class Writer, class Enum>
void writeEnum(Writer& w, const char* key, Enum value) {
  w.Key(key);
  w.Int(static_cast<int>(value));
}

template <class Writer>
void writeFileMembers(Writer& w, const File& file) {
  writeText(w, "name", file.name);
  w.Key("checksum");
  w.Uint(file.checksum);
  writeEnum(w, "location", file.location);
  w.Key("size");
  w.Uint(file.size);
  // Without a digest the member is left out altogether rather than written as an empty string.
  if (!file.sha256.view().empty()) writeText(w, "sha256", file.sha256);
}

// Each pointer in records must be non-null, since it is dereferenced without a check.
template <class Writer, class Record, class WriteMembers>
void writeList(Writer& w, const char* key, const std::vector<std::shared_ptr<Record>>& records,
               WriteMembers writeMembers) {
  w.Key(key);
  w.StartArray();
  for (const auto& record : records) {
    w.StartObject();
    writeMembers(*record);
    w.EndObject();
  }
  w.EndArray();
}

template <class Writer>
void writeConfig(Writer& w, const XChecklistConfig& config) {
  w.StartObject();
  // The order of calls here is the order of members in the file: a bundle's own come before those
  // it shares with scripts.
  writeList(w, "bundles", config.bundles, [&](const Bundle& bundle) {
    writeNames(w, "dependencies", bundle.dependencies);
    writeEnum(w, "cacheType", bundle.cacheType);
    writeEnum(w, "bundleType", bundle.bundleType);
    writeFileMembers(w, bundle);
  });
  writeList(w, "scripts", config.scripts, [&](const Script& script) { writeFileMembers(w, script); });
  writeList(w, "scenes", config.scenes, [&](const SceneRecord& scene) {
    writeText(w, "name", scene.name);
    writeText(w, "inBundle", scene.inBundle);
  });
  writeList(w, "spritePacks", config.spritePacks, [&](const SpritePack& pack) {
    writeText(w, "name", pack.name);
    writeText(w, "realName", pack.realName);
    writeNames(w, "packable", pack.packable);
  });
  writeList(w, "bundleRules", config.bundleRules, [&](const BundlePackRule& rule) {
    writeText(w, "directory", rule.directory);
    writeEnum(w, "rule", rule.rule);
  });
  w.Key("version");
  w.Int(config.version);
  w.EndObject();
}

}  // namespace

void XChecklistConfigWriter::Write(const XChecklistConfig& config, bool pretty, rapidjson::StringBuffer& out) {
  if (pretty) {
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
    writer.SetIndent(' ', 2);
    writeConfig(writer, config);
  } else {
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writeConfig(writer, config);
  }
}

}  // namespace shell::checklist
