#include "pack/GatewayFile.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "pack/JsonText.h"
#include "platform/engine/Files.h"

namespace pack {
namespace {

// What a content server with nothing special to say offers every client.
constexpr std::string_view kDefaultGateway = R"({"minAppVersion": "0.0.0", "maintenanceTimeStamp": 0})";

// The sections that a client falls back to when no device or channel section names it.
constexpr const char* kPlatformSections[] = {"Android", "iOS"};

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
