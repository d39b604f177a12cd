/*
 * Checks font bytes, and turns the "source" path of a Font document into a bundled font plus a
 * document that refers to it. Embed edits the JSON only after the file has been resolved, read and
 * passed by CheckFontFile, so a failure leaves the caller's text as it was. An empty result has
 * two meanings, nothing to embed or a failure, and only the error text tells them apart.
 */
#include "pack/FontPacker.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "pack/JsonText.h"
#include "platform/assets/AssetPath.h"
#include "platform/assets/Font.h"
#include "platform/engine/Files.h"

namespace pack {

bool FontPacker::CheckFontFile(std::string_view bytes, std::string& error) {
  const std::string fault = engine::Font::fileFault(bytes);
  if (fault.empty()) return true;
  error = "is " + fault;
  return false;
}

std::optional<FontPacker::Embedded> FontPacker::Embed(std::string& document, const std::string& entry,
                                                      const std::filesystem::path& documentFile,
                                                      std::string& error) {
  rapidjson::Document json;
  if (!JsonText::Parse(document, json, error)) return std::nullopt;
  auto source = json.FindMember("source");
  if (source == json.MemberEnd()) {
    // With "file" present the error is left as it came in, so the caller must pass it in empty.
    if (!json.HasMember("file")) error = "a Font document needs a \"file\" reference or a \"source\" path";
    return std::nullopt;
  }
  if (!source->value.IsString() || source->value.GetStringLength() == 0) {
    error = "\"source\" must be the path of a font file";
    return std::nullopt;
  }
  if (json.HasMember("file")) {
    error = "a Font document takes \"file\" or \"source\", not both";
    return std::nullopt;
  }
  std::filesystem::path path(JsonText::String(source->value));
  // Resolving against the document's folder keeps the result independent of the working directory.
  if (path.is_relative()) path = documentFile.parent_path() / path;
  std::string extension = engine::AssetPath::extension(path.filename().string());
  if (engine::AssetPath::kindOf(path.filename().string()) != engine::EntryKind::Font) {
    error = "\"source\" " + path.string() + " must end in .ttf, .otf or .ttc";
    return std::nullopt;
  }
  auto bytes = engine::files::read(path.string());
  if (!bytes) {
    error = "\"source\" " + path.string() + " cannot be read";
    return std::nullopt;
  }
  std::string fontError;
  if (!CheckFontFile(*bytes, fontError)) {
    error = "\"source\" " + path.string() + " " + fontError;
    return std::nullopt;
  }

  // The copy is named after the document, so of the source's own file name only the extension
  // reaches the bundle.
  Embedded embedded{entry + extension, std::move(*bytes)};
  // This cuts by length without comparing, so the entry must begin with kRoot.
  std::string relative = embedded.entry.substr(engine::AssetPath::kRoot.size());
  // RemoveMember may move the last member into the gap, so the key order can change and the
  // iterator found above must not be used from here on.
  json.RemoveMember("source");
  rapidjson::Value reference(rapidjson::kObjectType);
  reference.AddMember("$asset", rapidjson::Value(relative.c_str(), json.GetAllocator()), json.GetAllocator());
  json.AddMember("file", reference, json.GetAllocator());
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> writer(out);
  json.Accept(writer);
  document.assign(out.GetString(), out.GetSize());
  return embedded;
}

}  // namespace pack
