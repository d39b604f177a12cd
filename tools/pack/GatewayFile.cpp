#include "pack/GatewayFile.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <fmt/format.h>

#include <utility>

#include "pack/JsonText.h"
#include "platform/engine/Files.h"
#include "shell/kit/GKit.h"

namespace pack {
namespace {

// What a content server with nothing special to say offers every client.
constexpr std::string_view kDefaultGateway = R"({"minAppVersion": "0.0.0", "maintenanceTimeStamp": 0})";

// The sections that a client falls back to when no device or channel section names it.
constexpr const char* kPlatformSections[] = {"Android", "iOS"};

// The parameters the shell reads with a type; one it cannot read as that type would stop every client
// (a minAppVersion that is not a version) or quietly fall back to a default (a resVersion of "3").
enum class ParamKind { WholeNumber, Version, Text, TextList };
constexpr std::pair<std::string_view, ParamKind> kTypedParams[] = {
    {"resVersion", ParamKind::WholeNumber},        {"maintenanceTimeStamp", ParamKind::WholeNumber},
    {"isAduitVersion", ParamKind::WholeNumber},    {"minAppVersion", ParamKind::Version},
    {"storeUrl", ParamKind::Text},                 {"gameServerAddress", ParamKind::Text},
    {"contactUSUrl", ParamKind::Text},             {"resUrl_android", ParamKind::Text},
    {"resUrl_ios", ParamKind::Text},               {"maintenanceExcludeUDIDS", ParamKind::TextList},
};

// The problem with one parameter's value, empty when the shell reads it as meant.
std::string checkParam(ParamKind kind, const rapidjson::Value& value) {
  switch (kind) {
    case ParamKind::WholeNumber:
      return value.IsInt() ? "" : "must be a whole number from -2147483648 to 2147483647";
    case ParamKind::Version:
      return value.IsString() && shell::GKit::ParseIdentifier(std::string(value.GetString(), value.GetStringLength()))
                 ? ""
                 : "must be a version X.Y.Z in a string";
    case ParamKind::Text: return value.IsString() ? "" : "must be a string";
    case ParamKind::TextList:
      if (value.IsArray()) {
        bool texts = true;
        for (const auto& item : value.GetArray()) texts = texts && item.IsString();
        if (texts) return "";
      }
      return "must be an array of strings";
  }
  return "";
}

// Checks the typed parameters of the top level (but "resVersion", which the build sets) and of every section.
bool checkParams(const rapidjson::Value& params, const std::string& where, bool topLevel, std::string& error) {
  for (const auto& [name, kind] : kTypedParams) {
    if (topLevel && name == "resVersion") continue;
    auto it = params.FindMember(rapidjson::StringRef(name.data(), name.size()));
    if (it == params.MemberEnd()) continue;
    if (std::string problem = checkParam(kind, it->value); !problem.empty()) {
      error = fmt::format("{0}\"{1}\" {2}", where, name, problem);
      return false;
    }
  }
  if (!topLevel) return true;
  for (const auto& member : params.GetObject()) {
    std::string section(member.name.GetString(), member.name.GetStringLength());
    if (member.value.IsObject() && !checkParams(member.value, "\"" + section + "\": ", false, error)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> GatewayFile::Make(const std::filesystem::path& src, std::int32_t version,
                                             std::vector<PackError>& errors) {
  std::string file = (src / SourceFileName).generic_string();
  std::optional<std::string> source;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    source = engine::files::read(file);
    if (!source) {
      errors.push_back({file, "cannot be read"});
      return std::nullopt;
    }
  }
  std::string error;
  auto text = Make(source, version, error);
  if (!text) errors.push_back({file, error});
  return text;
}

std::optional<std::string> GatewayFile::Make(const std::optional<std::string>& source, std::int32_t version,
                                             std::string& error) {
  rapidjson::Document input;
  if (!JsonText::Parse(source ? *source : kDefaultGateway, input, error)) {
    error = "is not valid JSON: " + error;
    return std::nullopt;
  }
  if (!input.IsObject()) {
    error = "must be a JSON object of parameters and sections";
    return std::nullopt;
  }
  if (!checkParams(input, "", true, error)) return std::nullopt;

  rapidjson::Document output(rapidjson::kObjectType);
  auto& allocator = output.GetAllocator();
  output.AddMember("resVersion", version, allocator);
  for (auto& member : input.GetObject()) {
    if (member.name == "resVersion") continue;
    output.AddMember(rapidjson::Value(member.name, allocator), rapidjson::Value(member.value, allocator),
                     allocator);
  }
  // A missing platform section would lock every device of that platform out of updates.
  for (const char* platform : kPlatformSections) {
    auto found = output.FindMember(platform);
    if (found == output.MemberEnd()) {
      output.AddMember(rapidjson::Value(platform, allocator), rapidjson::Value(rapidjson::kObjectType), allocator);
    } else if (!found->value.IsObject()) {
      error = std::string("\"") + platform + "\" must be a section (a JSON object)";
      return std::nullopt;
    }
  }

  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.SetIndent(' ', 2);
  output.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace pack
