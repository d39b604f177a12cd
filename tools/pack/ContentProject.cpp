/*
 * Reads content.json into a project and reports as many of its problems as it can in one pass. The
 * text is parsed to a JSON tree, then a reader checks and copies one top-level member after the
 * other, adding each problem to the shared error list and going on. A project is returned only if
 * that list did not grow, so callers never see a half-read one. Whether the bundles and assets it
 * names exist is not checked here but by the bundle planner. The lookups at the end supply the
 * defaults for bundles that the file does not mention.
 */
#include "pack/ContentProject.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

#include "pack/JsonText.h"
#include "platform/engine/Files.h"
#include "shell/core/AppIdentity.h"

namespace pack {
namespace {

// Asset paths are lower case, relative, separated by single "/" and hold no "." or ".." segment: a rule
// directory that is not of that form would silently never match.
bool canNeverMatch(std::string_view directory) {
  // The directory must not be empty, since front() needs a character; ReadRules gets it from
  // RequiredString, which refuses an empty one.
  if (directory.front() == '/' || directory.find('\\') != std::string_view::npos ||
      std::any_of(directory.begin(), directory.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    return true;
  }
  size_t start = 0;
  // Checks each segment that a "/" ends: "a//b" gives "a", then an empty segment, and is reported.
  // The text after the last slash is not checked, so "imagev1/" with its closing slash is
  // accepted.
  for (size_t slash; (slash = directory.find('/', start)) != std::string_view::npos; start = slash + 1) {
    std::string_view segment = directory.substr(start, slash - start);
    if (segment.empty() || segment == "." || segment == "..") return true;
  }
  return false;
}

using shell::XChecklist;

using shell::checklist::kBundlePackRuleNames;
using shell::checklist::kBundleTypeNames;
using shell::checklist::kCacheTypeNames;

// Reads one file's JSON into a project, noting every problem against that file.
class ProjectReader {
 public:
  // Keeps references to both arguments, so the reader must not outlive them.
  ProjectReader(const std::string& file, std::vector<PackError>& errors) : file_(file), errors_(errors) {}

  bool Read(const rapidjson::Value& root, ContentProject& project) {
    if (!root.IsObject()) return Fail("the document must be a JSON object");
    // The list may hold earlier errors from the caller, so the result depends on growth and not on
    // emptiness.
    size_t before = errors_.size();
    // Catches misspelt members, which the lookups below would otherwise pass over as absent.
    CheckMembers(root, "", {"version", "identifier", "bundleRules", "cacheType", "bundleType", "spritePacks"});
    ReadVersion(root, project);
    if (auto* identifier = Optional(root, "identifier", rapidjson::kStringType, "a string")) {
      project.identifier = identifier->GetString();
      if (!shell::AppIdentity::IsValid(project.identifier)) {
        Fail("\"identifier\" must be 1 to 128 letters, digits, '.', '_' or '-', not starting with '.'");
      }
    }
    if (auto* rules = Optional(root, "bundleRules", rapidjson::kArrayType, "an array")) {
      ReadRules(*rules, project);
    }
    if (auto* types = Optional(root, "cacheType", rapidjson::kObjectType, "an object")) {
      ReadTypes(*types, "cacheType", kCacheTypeNames, project.cacheTypes);
    }
    if (auto* types = Optional(root, "bundleType", rapidjson::kObjectType, "an object")) {
      ReadTypes(*types, "bundleType", kBundleTypeNames, project.bundleTypes);
    }
    if (auto* packs = Optional(root, "spritePacks", rapidjson::kArrayType, "an array")) {
      ReadPacks(*packs, project);
    }
    return errors_.size() == before;
  }

 private:
  // Returns false so that a caller can report and leave in one statement; most callers ignore the
  // value and read on.
  bool Fail(std::string message) {
    errors_.push_back({file_, std::move(message)});
    return false;
  }

  // Every member is one of `known`, and none is written twice.
  void CheckMembers(const rapidjson::Value& object, const std::string& where,
                    std::initializer_list<std::string_view> known) {
    // The parsed tree keeps repeated members and a lookup finds the first, so without this check a
    // second value would be dropped unnoticed.
    std::set<std::string> seen;
    for (const auto& member : object.GetObject()) {
      std::string name = JsonText::String(member.name);
      if (std::find(known.begin(), known.end(), name) == known.end()) {
        Fail(fmt::format("{0}unknown member \"{1}\"", where, name));
      } else if (!seen.insert(name).second) {
        Fail(fmt::format("{0}member \"{1}\" is written twice", where, name));
      }
    }
  }

  // The member when present and not null; a member of another type is an error.
  const rapidjson::Value* Optional(const rapidjson::Value& object, const char* name, rapidjson::Type type,
                                   std::string_view typeText, const std::string& where = "") {
    auto it = object.FindMember(name);
    // An explicit null is the same as leaving the member out, so "bundleRules": null gives no
    // rules and no error.
    if (it == object.MemberEnd() || it->value.IsNull()) return nullptr;
    // RapidJSON has separate types for true and false, so this comparison fits strings, arrays and
    // objects but could not ask for a boolean.
    if (it->value.GetType() != type) {
      Fail(fmt::format("{0}\"{1}\" must be {2}", where, name, typeText));
      return nullptr;
    }
    return &it->value;
  }

  std::optional<std::string> RequiredString(const rapidjson::Value& object, const char* name,
                                            const std::string& where) {
    auto it = object.FindMember(name);
    // Unlike in Optional, null is an error here, as are a missing member and an empty string.
    if (it == object.MemberEnd() || !it->value.IsString() || it->value.GetStringLength() == 0) {
      Fail(fmt::format("{0}\"{1}\" must be a non-empty string", where, name));
      return std::nullopt;
    }
    return JsonText::String(it->value);
  }

  // A name, or the number of one (the values run from 0).
  template <class E, size_t N>
  std::optional<E> ReadEnum(const rapidjson::Value& value, const engine::EnumNames<E, N>& names,
                            const std::string& where) {
    // With three names the numbers 0, 1 and 2 are taken and 3 is refused. A fraction or 1.0 is not
    // an int in RapidJSON and ends in the error, and a number in quotes is looked up as a name.
    if (value.IsInt() && value.GetInt() >= 0 && static_cast<size_t>(value.GetInt()) < N)
      return static_cast<E>(value.GetInt());
    if (value.IsString()) {
      if (auto named = engine::enumValue(names, JsonText::String(value))) return named;
    }
    Fail(fmt::format("{0} must be one of {1} (or 0 to {2})", where, engine::enumNameList(names), N - 1));
    return std::nullopt;
  }

  void ReadVersion(const rapidjson::Value& root, ContentProject& project) {
    auto it = root.FindMember("version");
    // The version is the one top-level member that must be present. IsInt sets the upper limit:
    // 2147483648 does not fit a 32-bit int and is refused.
    if (it == root.MemberEnd() || !it->value.IsInt() || it->value.GetInt() < 0) {
      Fail("\"version\" must be a whole number from 0 to 2147483647");
      return;
    }
    project.version = it->value.GetInt();
  }

  void ReadRules(const rapidjson::Value& rules, ContentProject& project) {
    for (rapidjson::SizeType i = 0; i < rules.Size(); ++i) {
      std::string where = fmt::format("bundleRules[{0}]: ", i);
      const auto& rule = rules[i];
      if (!rule.IsObject()) {
        Fail(where + "must be an object {\"directory\", \"rule\"}");
        continue;
      }
      CheckMembers(rule, where, {"directory", "rule"});
      auto directory = RequiredString(rule, "directory", where);
      std::optional<XChecklist::BundlePackRuleDefine> value;
      // A missing rule gets its own message; a null one goes to ReadEnum, which lists the accepted
      // names.
      if (auto it = rule.FindMember("rule"); it == rule.MemberEnd()) {
        Fail(where + "\"rule\" is missing");
      } else {
        value = ReadEnum(it->value, kBundlePackRuleNames, where + "\"rule\"");
      }
      // Tested only after both members were read, so a rule with two bad members gets both errors.
      if (!directory || !value) continue;
      if (canNeverMatch(*directory)) {
        Fail(
            fmt::format("{0}directory \"{1}\" can never match: asset paths are matched in lower case and "
                        "relative to assets/, one \"/\" between folders (\"imagev1/icon.png\")",
                        where, *directory));
        continue;
      }
      auto record = std::make_shared<XChecklist::BundlePackRule>();
      record->directory = *directory;
      record->rule = *value;
      // Rules are kept in the order of the file, and the checklist later lists them in that order.
      project.bundleRules.push_back(std::move(record));
    }
  }

  template <class Enum, size_t N>
  void ReadTypes(const rapidjson::Value& types, const char* what, const engine::EnumNames<Enum, N>& names,
                 std::map<std::string, Enum>& out) {
    // Tracked apart from `out`, which lacks a bundle whose first value was invalid; a second entry
    // for it is still reported as a repeat.
    std::set<std::string> seen;
    for (const auto& member : types.GetObject()) {
      std::string bundle = JsonText::String(member.name);
      std::string where = fmt::format("{0}[\"{1}\"]", what, bundle);
      if (!seen.insert(bundle).second) {
        Fail(where + " is written twice");
        continue;
      }
      if (auto value = ReadEnum(member.value, names, where)) out[bundle] = *value;
    }
  }

  void ReadPacks(const rapidjson::Value& packs, ContentProject& project) {
    // Lives across all packs, so a path listed by two of them is found. A path listed twice in one
    // pack is caught as well, and the message then names that pack on both sides.
    std::map<std::string, std::string> packOfPath;  // packable entry -> pack that lists it
    std::set<std::string> names;
    for (rapidjson::SizeType i = 0; i < packs.Size(); ++i) {
      std::string where = fmt::format("spritePacks[{0}]: ", i);
      const auto& pack = packs[i];
      if (!pack.IsObject()) {
        Fail(where + "must be an object {\"name\", \"realName\", \"packable\"}");
        continue;
      }
      CheckMembers(pack, where, {"name", "realName", "packable"});
      auto name = RequiredString(pack, "name", where);
      auto realName = RequiredString(pack, "realName", where);
      // A pack without a usable name or realName is skipped before its "packable" list is looked
      // at.
      if (!name || !realName) continue;
      if (!names.insert(*name).second) {
        Fail(fmt::format("{0}a sprite pack named \"{1}\" is listed twice", where, *name));
        continue;
      }
      auto record = std::make_shared<XChecklist::SpritePack>();
      record->name = *name;
      record->realName = *realName;
      if (auto* packable = Optional(pack, "packable", rapidjson::kArrayType, "an array of strings", where)) {
        // Created before the loop, so that an empty array in the file stays different from a
        // missing member, which leaves the list unset.
        record->packable.emplace();
        for (const auto& entry : packable->GetArray()) {
          if (!entry.IsString() || entry.GetStringLength() == 0) {
            Fail(where + "\"packable\" must hold non-empty strings");
            continue;
          }
          std::string path = JsonText::String(entry);
          // The path is copied in as the key, so moving it into the record afterwards does not
          // disturb the map.
          auto [it, added] = packOfPath.emplace(path, *name);
          if (!added) {
            Fail(fmt::format("{0}\"{1}\" is packed by both \"{2}\" and \"{3}\"", where, path, it->second,
                             *name));
            continue;
          }
          record->packable->push_back(std::move(path));
        }
      }
      // The record is added even if some of its paths were refused; the errors already noted keep
      // the project from being returned.
      project.spritePacks.push_back(std::move(record));
    }
  }

  const std::string& file_;
  std::vector<PackError>& errors_;
};

}  // namespace

std::optional<ContentProject> ContentProject::Read(const std::filesystem::path& src,
                                                   std::vector<PackError>& errors) {
  std::string file = (src / FileName).generic_string();
  auto text = engine::files::read(file);
  if (!text) {
    std::error_code ec;
    // Only chooses the wording of the error. The overload with an error code does not throw, and a
    // lookup that fails counts as a missing file.
    bool exists = std::filesystem::exists(file, ec);
    errors.push_back({file, exists ? "cannot be read" : "is missing: every content project needs one"});
    return std::nullopt;
  }
  return Parse(*text, file, errors);
}

std::optional<ContentProject> ContentProject::Parse(std::string_view text, const std::string& file,
                                                    std::vector<PackError>& errors) {
  rapidjson::Document document;
  std::string error;
  if (!JsonText::Parse(text, document, error)) {
    errors.push_back({file, "is not valid JSON: " + error});
    return std::nullopt;
  }
  ContentProject project;
  // The reader fills the project as it goes, so on failure the partly filled one is dropped here.
  if (!ProjectReader(file, errors).Read(document, project)) return std::nullopt;
  return project;
}

// Looks up without inserting, so asking for an unlisted bundle gives AllTime and leaves the map as
// it was.
ContentProject::CacheType ContentProject::CacheTypeOf(const std::string& bundleName) const {
  auto it = cacheTypes.find(bundleName);
  return it == cacheTypes.end() ? CacheType::AllTime : it->second;
}

// A bundle counts as Base unless the file says otherwise, so only those listed as Mod are marked
// as not downloaded in the checklists.
ContentProject::BundleType ContentProject::BundleTypeOf(const std::string& bundleName) const {
  auto it = bundleTypes.find(bundleName);
  return it == bundleTypes.end() ? BundleType::Base : it->second;
}

}  // namespace pack
