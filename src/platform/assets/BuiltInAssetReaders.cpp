/*
 * Turns JSON documents into sprites, sprite atlases, materials, fonts and generic configs. The
 * readers pick fields out through small typed helpers and ask the AssetLoadContext to resolve
 * references to other assets. Problems are reported through the context: a fault in a required
 * part gives null, while a bad list item, texture property or font style is left out and the rest
 * is still built. Sprites and atlases share the code that checks rectangles against a texture, and
 * SpriteAtlasManager is told of atlases and of sprites that name an atlas tag.
 */
#include "platform/assets/BuiltInAssetReaders.h"

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <set>
#include <string>

#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/Font.h"
#include "platform/assets/Material.h"
#include "platform/assets/ScriptableAsset.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/SpriteAtlas.h"
#include "platform/assets/SpriteAtlasManager.h"
#include "platform/assets/Texture2D.h"

namespace engine {
namespace {

// Deeper documents are not walked for references (no real config nests this far).
constexpr int kMaxReferenceDepth = 64;

// Returns a pointer into the document, so the result must not outlive it. The object test comes
// first because RapidJSON's FindMember asserts on other types; a list item that is a plain number
// simply has no members.
const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
  if (!object.IsObject()) return nullptr;
  auto it = object.FindMember(key);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

// A value of another type counts as missing, so a "name" of 7 falls back to the caller's default
// without an error. Passing the length keeps strings with embedded NUL characters whole.
std::optional<std::string> stringMember(const rapidjson::Value& object, const char* key) {
  const auto* v = member(object, key);
  if (!v || !v->IsString()) return std::nullopt;
  return std::string(v->GetString(), v->GetStringLength());
}

// An array of exactly N numbers.
template <size_t N>
std::optional<std::array<float, N>> numbers(const rapidjson::Value& value) {
  // One wrong element rejects the whole array: [1, 2, "3", 4] gives nothing, and so does [1, 2, 3]
  // when N is 4. Whole numbers and decimals are both accepted.
  if (!value.IsArray() || value.Size() != N) return std::nullopt;
  std::array<float, N> out{};
  for (rapidjson::SizeType i = 0; i < N; ++i) {
    if (!value[i].IsNumber()) return std::nullopt;
    out[i] = value[i].GetFloat();
  }
  return out;
}

// Reads "rect" and "pivot" of a sprite on `texture`; the rectangle defaults to the whole texture and
// must lie inside it.
std::shared_ptr<Sprite> spriteOn(const rapidjson::Value& node, std::string name,
                                 std::shared_ptr<Texture2D> texture, AssetLoadContext& context) {
  Sprite::Rect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  if (const auto* r = member(node, "rect")) {
    auto values = numbers<4>(*r);
    if (!values) {
      context.error("sprite {0}: \"rect\" must be [x, y, width, height]", name);
      return nullptr;
    }
    rect = {(*values)[0], (*values)[1], (*values)[2], (*values)[3]};
    // Touching the far edge is allowed. On a 64x64 texture [32, 0, 32, 64] passes because 32 + 32
    // = 64, while [33, 0, 32, 64] ends at 65 and is refused.
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
        rect.x + rect.width > texture->width() || rect.y + rect.height > texture->height()) {
      context.error("sprite {0}: rect [{1}, {2}, {3}, {4}] lies outside its {5}x{6} texture", name, rect.x,
                    rect.y, rect.width, rect.height, texture->width(), texture->height());
      return nullptr;
    }
  }
  glm::vec2 pivot(0.5f, 0.5f);
  if (const auto* p = member(node, "pivot")) {
    auto values = numbers<2>(*p);
    if (!values) {
      context.error("sprite {0}: \"pivot\" must be [x, y]", name);
      return nullptr;
    }
    pivot = {(*values)[0], (*values)[1]};
  }
  glm::vec4 border(0.0f);
  if (const auto* b = member(node, "border")) {
    auto values = numbers<4>(*b);
    // The null test must stay first, since the elements can be read only when all four numbers
    // were parsed.
    if (!values || (*values)[0] < 0 || (*values)[1] < 0 || (*values)[2] < 0 || (*values)[3] < 0) {
      context.error("sprite {0}: \"border\" must be [left, bottom, right, top], none negative", name);
      return nullptr;
    }
    border = {(*values)[0], (*values)[1], (*values)[2], (*values)[3]};
  }
  auto sprite = std::make_shared<Sprite>(std::move(name), std::move(texture), rect, pivot);
  sprite->setBorder(border);
  return sprite;
}

// Callers look for the "texture" key before calling, so an error here means that a reference was
// given but did not yield a Texture2D.
std::shared_ptr<Texture2D> textureOf(const rapidjson::Value& node, AssetLoadContext& context) {
  const auto* reference = member(node, "texture");
  auto texture = reference ? context.resolveAs<Texture2D>(*reference) : nullptr;
  if (!texture) context.error("its \"texture\" cannot be loaded");
  return texture;
}

// Walks the document depth first and files each resolved reference under the JSON Pointer of its
// place. A reference in the first element of "waves" under "enemy" gets the key "/waves/0/enemy".
void resolveAll(const rapidjson::Value& value, const std::string& pointer, int depth,
                AssetLoadContext& context, ScriptableAsset::References& out) {
  // The root is depth 0, so values at depth 64 are still handled and the first ones refused are at
  // depth 65. Only that branch is cut off; its siblings are still walked.
  if (depth > kMaxReferenceDepth) {
    context.error("nested deeper than {0} levels at {1}; references below are left unresolved",
                  kMaxReferenceDepth, pointer);
    return;
  }
  // Tested before the object and array cases so that a reference is resolved as a unit and its own
  // contents are not walked.
  if (AssetLoadContext::isReference(value)) {
    out[pointer.empty() ? "/" : pointer] = context.resolve(value);
    return;
  }
  if (value.IsObject()) {
    for (const auto& m : value.GetObject()) {
      std::string key(m.name.GetString(), m.name.GetStringLength());
      // JSON Pointer escapes: "~" as "~0", "/" as "~1".
      std::string escaped;
      // Escaping keeps a key from looking like two path steps: "a/b" becomes "a~1b". Going
      // character by character means that the "~" of an inserted escape is not escaped again.
      for (char c : key) escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
      resolveAll(m.value, pointer + "/" + escaped, depth + 1, context, out);
    }
  } else if (value.IsArray()) {
    for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
      resolveAll(value[i], pointer + "/" + std::to_string(i), depth + 1, context, out);
    }
  }
}

}  // namespace

std::shared_ptr<Object> BuiltInAssetReaders::readSprite(const rapidjson::Value& document,
                                                        AssetLoadContext& context) {
  std::string name = stringMember(document, "name").value_or(context.defaultName());
  // "atlas" takes precedence: when it is a string, "texture", "rect", "pivot" and "border" are not
  // read. The sprite is returned with only its own name, the tag and the name to look for in the
  // atlas, which defaults to its own.
  if (auto tag = stringMember(document, "atlas")) {
    auto sprite = std::make_shared<Sprite>(name, *tag, stringMember(document, "sprite").value_or(name));
    SpriteAtlasManager::bindLater(sprite);
    return sprite;
  }
  if (!member(document, "texture")) {
    context.error("a Sprite needs a \"texture\" or an \"atlas\"");
    return nullptr;
  }
  auto texture = textureOf(document, context);
  if (!texture) return nullptr;
  return spriteOn(document, std::move(name), std::move(texture), context);
}

std::shared_ptr<Object> BuiltInAssetReaders::readSpriteAtlas(const rapidjson::Value& document,
                                                             AssetLoadContext& context) {
  std::string tag = stringMember(document, "tag").value_or(context.defaultName());
  const auto* list = member(document, "sprites");
  if (!list || !list->IsArray()) {
    context.error("a SpriteAtlas needs a \"sprites\" array");
    return nullptr;
  }
  // Stays null when the atlas names no texture, and then each sprite must bring its own. An atlas
  // texture that is named but cannot be loaded fails the whole atlas.
  std::shared_ptr<Texture2D> shared;
  if (member(document, "texture")) {
    shared = textureOf(document, context);
    if (!shared) return nullptr;
  }
  std::vector<std::shared_ptr<Sprite>> sprites;
  std::set<std::string> names;
  for (const auto& node : list->GetArray()) {
    auto name = stringMember(node, "name");
    if (!name || name->empty()) {
      context.error("every packed sprite needs a \"name\"");
      continue;
    }
    if (!names.insert(*name).second) {
      context.error("packed sprite {0} is listed twice; the first is kept", *name);
      continue;
    }
    // A sprite's own texture wins over the shared one. If its own cannot be loaded, the sprite is
    // left out and does not fall back to the shared texture, whose rectangles would not fit it.
    auto texture = member(node, "texture") ? textureOf(node, context) : shared;
    if (!texture) {
      context.error("packed sprite {0} is left out: it has no texture", *name);
      continue;
    }
    if (auto sprite = spriteOn(node, *name, std::move(texture), context))
      sprites.push_back(std::move(sprite));
  }
  auto atlas = std::make_shared<SpriteAtlas>(context.defaultName(), tag, std::move(sprites));
  // Registration comes last, so the returns above leave the manager untouched and it receives an
  // atlas whose sprites are already in place. A list with no usable sprites still registers an
  // empty atlas.
  SpriteAtlasManager::registerAtlas(atlas);
  return atlas;
}

std::shared_ptr<Object> BuiltInAssetReaders::readMaterial(const rapidjson::Value& document,
                                                          AssetLoadContext& context) {
  auto shader = stringMember(document, "shader");
  if (!shader) {
    context.error("a Material needs a \"shader\"");
    return nullptr;
  }
  auto material = std::make_shared<Material>(context.defaultName(), *shader);
  const auto* properties = member(document, "properties");
  // No "properties" is fine and gives a material with just its shader; a value that is not an
  // object fails the material.
  if (!properties) return material;
  if (!properties->IsObject()) {
    context.error("\"properties\" must be an object");
    return nullptr;
  }
  for (const auto& p : properties->GetObject()) {
    std::string name(p.name.GetString(), p.name.GetStringLength());
    // The order of the tests decides the kind: a number becomes a float, an array of exactly four
    // numbers a vector, and only then is a texture reference tried. A reference that does not
    // resolve leaves that property unset and the material is still returned.
    if (p.value.IsNumber()) {
      material->SetFloat(name, p.value.GetFloat());
    } else if (auto v = numbers<4>(p.value)) {
      material->SetVector(name, glm::vec4((*v)[0], (*v)[1], (*v)[2], (*v)[3]));
    } else if (AssetLoadContext::isReference(p.value)) {
      if (auto texture = context.resolveAs<Texture2D>(p.value))
        material->SetTexture(name, std::move(texture));
    } else {
      context.error("material property {0} must be a number, 4 numbers or a texture reference", name);
    }
  }
  return material;
}

std::shared_ptr<Object> BuiltInAssetReaders::readFont(const rapidjson::Value& document, AssetLoadContext& context) {
  const auto* file = member(document, "file");
  auto payload = file ? context.resolveAs<Font>(*file) : nullptr;
  if (!payload) {
    context.error("a Font needs a \"file\" that is a TrueType or OpenType font");
    return nullptr;
  }
  int faceIndex = 0;
  if (const auto* index = member(document, "faceIndex")) {
    if (!index->IsInt() || index->GetInt() < 0) {
      context.error("\"faceIndex\" must be a whole number from 0");
      return nullptr;
    }
    faceIndex = index->GetInt();
  }
  // The payload supplies only the font bytes; the asset gets its own name and face index, so
  // several font documents can use different faces of one file.
  auto font = std::make_shared<Font>(context.defaultName(), payload->bytes(), faceIndex);
  if (const auto* list = member(document, "fallbacks")) {
    if (!list->IsArray()) {
      context.error("\"fallbacks\" must be an array of font references");
      return nullptr;
    }
    // Order matters and is kept. If the second of three references fails, the font gets the first
    // and the third, in that order.
    for (const auto& reference : list->GetArray()) {
      if (auto fallback = context.resolveAs<Font>(reference))
        font->addFallback(std::move(fallback));
      else
        context.error("a fallback font cannot be loaded; it is left out");
    }
  }
  // Each pair holds the bold and italic flags in the order they are passed to setVariant, so
  // "italic" is {false, true}.
  const std::pair<const char*, std::pair<bool, bool>> variants[] = {
      {"bold", {true, false}}, {"italic", {false, true}}, {"boldItalic", {true, true}}};
  for (const auto& [key, style] : variants) {
    const auto* reference = member(document, key);
    if (!reference) continue;
    if (auto face = context.resolveAs<Font>(*reference))
      font->setVariant(style.first, style.second, std::move(face));
    else
      context.error("its \"{0}\" font cannot be loaded; that style is synthesised", key);
  }
  return font;
}

std::shared_ptr<Object> BuiltInAssetReaders::readConfig(const rapidjson::Value& document,
                                                        AssetLoadContext& context) {
  std::string typeName = stringMember(document, "type").value_or(ScriptableAsset::kTypeName);
  ScriptableAsset::References references;
  resolveAll(document, "", 0, context, references);
  // CopyFrom builds the copied objects and arrays in the allocator that fields owns, and moving
  // fields passes that allocator on with the values. The references keep their pointers because
  // the copy has the same structure.
  rapidjson::Document fields;
  fields.CopyFrom(document, fields.GetAllocator());
  return std::make_shared<ScriptableAsset>(context.defaultName(), std::move(typeName), std::move(fields),
                                           std::move(references));
}

}  // namespace engine
