/*
 * Turns the JSON text of one asset document into the few facts the bundle planner works from. The
 * bytes become a JSON tree, the string "type" is checked, names and tags are filled in, and last
 * the whole tree is walked for references. A failure at any step leaves `error` as a phrase
 * without a subject, which the planner reports against the source file.
 */
#include "pack/AssetDocument.h"

#include <rapidjson/document.h>

#include "pack/JsonText.h"
#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/AssetPath.h"

namespace pack {
namespace {

using engine::AssetLoadContext;

// Far deeper than any real document; keeps the walk's recursion bounded.
constexpr int kMaxDepth = 256;

// Walks depth first and appends each path as found, so a path used twice is listed twice. On
// failure `out` keeps what was gathered so far, and Parse drops it with the result.
bool collectReferences(const rapidjson::Value& value, std::vector<std::string>& out, std::string& error,
                       int depth = 0) {
  if (depth > kMaxDepth) {
    error = "nests deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  if (value.IsObject()) {
    auto reference = value.FindMember(AssetLoadContext::kReferenceKey);
    if (reference != value.MemberEnd()) {
      if (!AssetLoadContext::isReference(value)) {
        error =
            std::string("a \"") + AssetLoadContext::kReferenceKey + "\" reference must hold a path string";
        return false;
      }
      // A reference object is a leaf: its other members, if it has some, are not searched.
      out.push_back(JsonText::String(reference->value));
      return true;
    }
    for (const auto& member : value.GetObject()) {
      if (!collectReferences(member.value, out, error, depth + 1)) return false;
    }
  } else if (value.IsArray()) {
    for (const auto& item : value.GetArray()) {
      if (!collectReferences(item, out, error, depth + 1)) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<AssetDocument> AssetDocument::Parse(std::string_view bytes, std::string_view entryName,
                                                  std::string& error) {
  rapidjson::Document document;
  if (!JsonText::Parse(bytes, document, error)) {
    error = "is not a JSON asset document: " + error;
    return std::nullopt;
  }
  constexpr const char* kNotADocument =
      "is not an asset document: it needs a JSON object with a string \"type\"";
  if (!document.IsObject()) {
    error = kNotADocument;
    return std::nullopt;
  }
  auto type = document.FindMember("type");
  if (type == document.MemberEnd() || !type->value.IsString()) {
    error = kNotADocument;
    return std::nullopt;
  }
  AssetDocument result;
  result.type = JsonText::String(type->value);
  // A member of another type counts as missing, so a numeric "name" gives the stem and no error.
  auto text = [&document, entryName](const char* member) {
    auto it = document.FindMember(member);
    return it != document.MemberEnd() && it->value.IsString() ? JsonText::String(it->value)
                                                              : engine::AssetPath::stem(entryName);
  };
  result.sceneName = text("name");
  if (result.type == "SpriteAtlas") result.tag = text("tag");
  // An "atlas" that is not a string leaves the field empty, which the planner takes as naming no
  // atlas.
  if (auto atlas = document.FindMember("atlas");
      result.type == "Sprite" && atlas != document.MemberEnd() && atlas->value.IsString()) {
    result.atlas = JsonText::String(atlas->value);
  }
  if (!collectReferences(document, result.references, error)) return std::nullopt;
  return result;
}

}  // namespace pack
