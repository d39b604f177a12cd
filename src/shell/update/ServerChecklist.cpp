#include "shell/update/ServerChecklist.h"

#include <fmt/format.h>
#include <rapidjson/reader.h>

#include <string_view>
#include <unordered_set>

namespace shell {
namespace {

// Finds which top-level members are arrays, skipping everything below them.
struct TopLevelArrays : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TopLevelArrays> {
  enum class Member { Other, Bundles, Scripts };
  int depth = 0;
  Member member = Member::Other;  // the top-level member whose value comes next (the key text is gone)
  bool bundles = false;
  bool scripts = false;

  bool Default() { return true; }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (depth != 1) return true;
    const std::string_view key(text, length);
    member = key == "bundles" ? Member::Bundles : key == "scripts" ? Member::Scripts : Member::Other;
    return true;
  }
  bool StartObject() {
    ++depth;
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    --depth;
    return true;
  }
  bool StartArray() {
    if (depth == 1 && member == Member::Bundles) bundles = true;
    if (depth == 1 && member == Member::Scripts) scripts = true;
    ++depth;
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    --depth;
    return true;
  }
};

template <typename Records>
bool namesOnce(const Records& records, const char* kind, std::string& error) {
  std::unordered_set<std::string_view> seen;
  seen.reserve(records.size());
  for (const auto& record : records) {
    if (!seen.insert(record->name).second) {
      error = fmt::format("{0} \"{1}\" is listed twice", kind, record->name);
      return false;
    }
  }
  return true;
}

}  // namespace

bool ServerChecklist::HasFileLists(const std::string& text, std::string& error) {
  TopLevelArrays handler;
  rapidjson::Reader reader;
  rapidjson::StringStream stream(text.c_str());
  // Iterative: a deeply nested document cannot exhaust the stack.
  if (!reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler)) {
    error = "malformed JSON";
    return false;
  }
  if (!handler.bundles || !handler.scripts) {
    error = fmt::format("the checklist has no \"{0}\" list", handler.bundles ? "scripts" : "bundles");
    return false;
  }
  return true;
}

std::optional<XChecklist::XChecklistConfig> ServerChecklist::Read(std::string text, int32_t announcedVersion,
                                                                 std::string& error) {
  std::string listsError;
  const bool lists = HasFileLists(text, listsError);
  auto config = XChecklist::XChecklistConfig::Parse(std::move(text), &error);
  if (!config) return std::nullopt;
  if (!lists) {
    error = listsError;
    return std::nullopt;
  }
  if (!namesOnce(config->bundles, "bundle", error) || !namesOnce(config->scripts, "script", error)) return std::nullopt;
  if (config->version != announcedVersion) {
    error = fmt::format("the checklist is of version {0}, the gateway announced {1}", config->version, announcedVersion);
    return std::nullopt;
  }
  return config;
}

}  // namespace shell
