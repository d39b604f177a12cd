/*
 * Fills UI components from the JSON fields of asset documents. registerUiFieldReaders stores one
 * closure per component type; when called, it wraps the JSON in a Fields, runs that type's read
 * function on the component and returns whether every field was good. A value accessor gives
 * nothing both for a missing key and for a bad value, so the component keeps its current setting,
 * but only the bad value is logged and clears ok. Reading goes on after a bad field, so a
 * component can be partly filled when its reader reports failure. Assets differ: a key that fails
 * to resolve passes null to the setter.
 */
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/ComponentFields.h"
#include "platform/assets/Font.h"
#include "platform/assets/Material.h"
#include "platform/assets/Sprite.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Layers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiComponents.h"

namespace ui {
namespace {

using Json = rapidjson::Value;
using engine::AssetLoadContext;

// Reads the fields of one component; every accessor logs what is wrong and reports it through ok.
class Fields {
 public:
  // Only references and the type pointer are kept, so the JSON, the context and the name must
  // outlive this object. The name serves as the prefix of error messages.
  Fields(const Json& fields, AssetLoadContext& context, const char* type)
      : fields_(fields), context_(context), type_(type) {}

  bool ok() const { return ok_; }
  // A key whose value is JSON null still counts as present, so the typed accessors report it as a
  // wrong value rather than as missing. The object test comes first because rapidjson's FindMember
  // requires an object.
  const Json* get(const char* key) const {
    if (!fields_.IsObject()) return nullptr;
    auto it = fields_.FindMember(key);
    return it == fields_.MemberEnd() ? nullptr : &it->value;
  }
  template <size_t N>
  std::optional<std::array<float, N>> numbers(const char* key) {
    // Missing gives nullopt silently, while a wrong length is an error: "pivot": [0.5] on a
    // RectTransform logs that pivot must be 2 finite numbers.
    const Json* v = get(key);
    if (!v) return std::nullopt;
    std::array<float, N> out{};
    // Size may only be asked of an array, so the kind is tested first. Once good is false the loop
    // stops, and no partly filled array is returned.
    bool good = v->IsArray() && v->Size() == N;
    for (rapidjson::SizeType i = 0; good && i < N; ++i) {
      good = (*v)[i].IsNumber() && std::isfinite((*v)[i].GetDouble());
      if (good) out[i] = (*v)[i].GetFloat();
    }
    if (!good) return fail<std::array<float, N>>(key, fmt::format("{0} finite numbers", N));
    return out;
  }
  std::optional<glm::vec2> vec2(const char* key) {
    auto v = numbers<2>(key);
    return v ? std::optional(glm::vec2((*v)[0], (*v)[1])) : std::nullopt;
  }
  std::optional<engine::Color> color(const char* key) {
    auto v = numbers<4>(key);
    return v ? std::optional(engine::Color{(*v)[0], (*v)[1], (*v)[2], (*v)[3]}) : std::nullopt;
  }
  std::optional<float> number(const char* key) {
    const Json* v = get(key);
    if (!v) return std::nullopt;
    if (!v->IsNumber() || !std::isfinite(v->GetDouble())) return fail<float>(key, "a finite number");
    return v->GetFloat();
  }
  std::optional<int> integer(const char* key) {
    const Json* v = get(key);
    if (!v) return std::nullopt;
    // IsInt accepts only numbers stored as integers that fit an int, so 3.0 and 3000000000 are
    // both refused instead of being rounded or cut.
    if (!v->IsInt()) return fail<int>(key, "an integer");
    return v->GetInt();
  }
  std::optional<bool> boolean(const char* key) {
    const Json* v = get(key);
    if (!v) return std::nullopt;
    if (!v->IsBool()) return fail<bool>(key, "true or false");
    return v->GetBool();
  }
  std::optional<std::string> string(const char* key) {
    const Json* v = get(key);
    if (!v) return std::nullopt;
    if (!v->IsString()) return fail<std::string>(key, "a string");
    // The length is passed along so that a zero character inside the JSON string does not end the
    // copy early.
    return std::string(v->GetString(), v->GetStringLength());
  }
  // One of the enumeration's names.
  template <class E, size_t N>
  std::optional<E> choice(const char* key, const engine::EnumNames<E, N>& names) {
    // A value that is not a string has already been logged by string(), so the failure below is
    // reached only by a string that matches no name, and each mistake is logged once.
    auto s = string(key);
    if (!s) return std::nullopt;
    if (auto value = engine::enumValue(names, *s)) return value;
    return fail<E>(key, "one of " + engine::enumNameList(names));
  }
  // The fields of a nested object (an empty one when the key is missing or not an object).
  Fields nested(const char* key, const char* type) {
    static const Json empty(rapidjson::kObjectType);
    const Json* v = get(key);
    // The wrong kind is recorded on this object, not on the returned one, which starts with its
    // own ok_ set to true. Callers must merge the nested result back, or errors inside it are lost
    // to the outer reader.
    if (v && !v->IsObject()) fail<int>(key, "an object");
    return Fields(v && v->IsObject() ? *v : empty, context_, type);
  }
  void merge(const Fields& other) { ok_ = ok_ && other.ok_; }
  // Reports a field read by hand that is not what `wanted` says.
  void wrong(const char* key, const std::string& wanted) { fail<int>(key, wanted); }
  template <class T>
  std::shared_ptr<T> asset(const char* key) {
    // Null comes back both for a missing key and for an asset that did not resolve; only the
    // second clears ok_. Callers that must leave the current asset alone when the key is missing
    // therefore test get() first.
    const Json* v = get(key);
    if (!v) return nullptr;
    auto out = context_.resolveAs<T>(*v);
    if (!out) ok_ = false;
    return out;
  }

 private:
  template <class T>
  std::optional<T> fail(const char* key, const std::string& wanted) {
    // Every typed accessor ends here on bad input. Returning an empty optional of the wanted type
    // lets them log, clear ok_ and return in one statement.
    context_.error("{0}.{1} must be {2}", type_, key, wanted);
    ok_ = false;
    return std::nullopt;
  }
  const Json& fields_;
  AssetLoadContext& context_;
  const char* type_;
  bool ok_ = true;
};

// "triggers": [{"eventID": "PointerDown", "calls": [{"target": "", "method": "OnPointerDown", "argument": ""}]}]
void readEventTrigger(EventTrigger& t, Fields& f) {
  // The list is taken whole or not at all: entries gather in a local vector, and the component is
  // touched only after the last one has passed.
  const Json* triggers = f.get("triggers");
  if (!triggers) return;
  bool good = triggers->IsArray();
  std::vector<EventTrigger::Entry> entries;
  for (rapidjson::SizeType i = 0; good && i < triggers->Size(); ++i) {
    const Json& e = (*triggers)[i];
    EventTrigger::Entry entry;
    // The order of these tests matters: members may be asked only of an object, and indexing needs
    // the member to exist. eventTypeFromName both checks the name and fills in entry.eventID.
    good = e.IsObject() && e.HasMember("eventID") && e["eventID"].IsString() &&
           eventTypeFromName(e["eventID"].GetString(), entry.eventID);
    // "calls" may be left out, in which case the entry is still added, with no calls. If present
    // it has to be a list.
    const Json* calls = good && e.HasMember("calls") ? &e["calls"] : nullptr;
    if (calls && !calls->IsArray()) good = false;
    for (rapidjson::SizeType k = 0; good && calls && k < calls->Size(); ++k) {
      const Json& c = (*calls)[k];
      // "method" is required; "target" and "argument" may be missing but must be strings when
      // given. A missing one leaves the call's default value in place.
      good = c.IsObject() && c.HasMember("method") && c["method"].IsString() &&
             (!c.HasMember("target") || c["target"].IsString()) && (!c.HasMember("argument") || c["argument"].IsString());
      if (!good) break;
      EventTrigger::PersistentCall call;
      call.method = c["method"].GetString();
      if (c.HasMember("target")) call.target.path = c["target"].GetString();
      if (c.HasMember("argument")) call.argument = c["argument"].GetString();
      entry.calls.push_back(std::move(call));
    }
    if (good) entries.push_back(std::move(entry));
  }
  if (!good) {
    f.wrong("triggers", "a list of {\"eventID\": event name, \"calls\": [{\"target\", \"method\", \"argument\"}]}");
    return;
  }
  // Entries are appended to those the trigger already has, so reading the same fields twice adds
  // them twice.
  for (auto& entry : entries) t.triggers().push_back(std::move(entry));
}

// The reader of T, under the name T is registered with.
template <class T>
void reader(void (*read)(T&, Fields&)) {
  // The closure outlives this function, so it captures the name by value. That copy also backs the
  // c_str() given to Fields, which is used only during the call.
  std::string type = engine::ComponentRegistry::nameOf<T>();
  engine::ComponentFields::add(type, [type, read](engine::Component& c, const Json& json, AssetLoadContext& ctx) {
    // The registry hands over a plain Component. The cast yields null for another type, and the
    // reader then fails before touching anything.
    auto* typed = dynamic_cast<T*>(&c);
    if (!typed || !json.IsObject()) {
      ctx.error("{0}: \"fields\" must be an object", type);
      return false;
    }
    Fields fields(json, ctx, type.c_str());
    read(*typed, fields);
    return fields.ok();
  });
}

// Shared by every graphic type: the readers of Image, RawImage and Text call it before their own
// keys, so a new key added here reaches all of them.
void readGraphic(Graphic& g, Fields& f) {
  if (auto v = f.color("color")) g.setColor(*v);
  if (auto v = f.boolean("raycastTarget")) g.setRaycastTarget(*v);
  if (f.get("material")) g.setMaterial(f.asset<engine::Material>("material"));
}

// Shared by Selectable, Button and Toggle. The target graphic is handed on as a path, without
// looking up an object here.
void readSelectable(Selectable& s, Fields& f) {
  if (auto v = f.boolean("interactable")) s.setInteractable(*v);
  if (auto v = f.choice("transition", Selectable::kTransitionNames)) s.setTransition(*v);
  if (auto v = f.string("targetGraphic")) s.setTargetGraphicPath(*v);
  if (f.get("colors")) {
    Fields c = f.nested("colors", "Selectable.colors");
    // Starts from the current colours, so a document may name just a few: giving only
    // "pressedColor" leaves the other colours, the multiplier and the fade as they were.
    ColorBlock block = s.colors();
    if (auto v = c.color("normalColor")) block.normalColor = *v;
    if (auto v = c.color("highlightedColor")) block.highlightedColor = *v;
    if (auto v = c.color("pressedColor")) block.pressedColor = *v;
    if (auto v = c.color("selectedColor")) block.selectedColor = *v;
    if (auto v = c.color("disabledColor")) block.disabledColor = *v;
    if (auto v = c.number("colorMultiplier")) block.colorMultiplier = *v;
    // A negative duration is raised to zero without an error: -0.5 becomes 0.
    if (auto v = c.number("fadeDuration")) block.fadeDuration = std::max(0.0f, *v);
    f.merge(c);
    s.setColors(block);
  }
  if (f.get("spriteState")) {
    Fields c = f.nested("spriteState", "Selectable.spriteState");
    // Unlike the colours, this block does not start from the component's current state. Naming
    // only "pressedSprite" sets the other three sprites to null.
    SpriteState state;
    state.highlightedSprite = c.asset<engine::Sprite>("highlightedSprite");
    state.pressedSprite = c.asset<engine::Sprite>("pressedSprite");
    state.selectedSprite = c.asset<engine::Sprite>("selectedSprite");
    state.disabledSprite = c.asset<engine::Sprite>("disabledSprite");
    f.merge(c);
    s.setSpriteState(std::move(state));
  }
}

}  // namespace

// The lambdas capture nothing, which lets them convert to the plain function pointer that reader
// takes. Each reader applies its keys in the order written here, whatever their order in the
// document.
void registerUiFieldReaders() {
  reader<RectTransform>([](RectTransform& rt, Fields& f) {
    if (auto v = f.vec2("anchorMin")) rt.setAnchorMin(*v);
    if (auto v = f.vec2("anchorMax")) rt.setAnchorMax(*v);
    if (auto v = f.vec2("pivot")) rt.setPivot(*v);
    if (auto v = f.vec2("sizeDelta")) rt.setSizeDelta(*v);
    if (auto v = f.vec2("anchoredPosition")) rt.setAnchoredPosition(*v);
  });
  reader<Canvas>([](Canvas& c, Fields& f) {
    if (auto v = f.choice("renderMode", kRenderModeNames)) c.setRenderMode(*v);
    if (auto v = f.string("sortingLayerName")) c.setSortingLayerName(*v);
    if (auto v = f.integer("sortingOrder")) c.setSortingOrder(*v);
    if (auto v = f.boolean("overrideSorting")) c.setOverrideSorting(*v);
    if (auto v = f.number("planeDistance")) c.setPlaneDistance(*v);
  });
  reader<CanvasScaler>([](CanvasScaler& s, Fields& f) {
    if (auto v = f.choice("uiScaleMode", CanvasScaler::kScaleModeNames)) s.setUiScaleMode(*v);
    if (auto v = f.choice("screenMatchMode", CanvasScaler::kScreenMatchModeNames)) s.setScreenMatchMode(*v);
    if (auto v = f.vec2("referenceResolution")) s.setReferenceResolution(*v);
    if (auto v = f.number("matchWidthOrHeight")) s.setMatchWidthOrHeight(*v);
    if (auto v = f.number("scaleFactor")) s.setScaleFactor(*v);
  });
  reader<CanvasGroup>([](CanvasGroup& g, Fields& f) {
    if (auto v = f.number("alpha")) g.setAlpha(*v);
    if (auto v = f.boolean("interactable")) g.setInteractable(*v);
    if (auto v = f.boolean("blocksRaycasts")) g.setBlocksRaycasts(*v);
    if (auto v = f.boolean("ignoreParentGroups")) g.setIgnoreParentGroups(*v);
  });
  reader<GraphicRaycaster>([](GraphicRaycaster& r, Fields& f) {
    if (auto v = f.boolean("ignoreReversedGraphics")) r.setIgnoreReversedGraphics(*v);
    if (const Json* layers = f.get("blockingLayers")) {
      // Each layer name sets the bit of its index: layers 0 and 5 give 1 | 32 = 33, and an empty
      // list gives 0, no layers. One unknown name or non-string stops the loop, and the
      // component's mask stays as it was.
      uint32_t mask = 0;
      bool good = layers->IsArray();
      for (rapidjson::SizeType i = 0; good && i < layers->Size(); ++i) {
        int layer = (*layers)[i].IsString() ? engine::Layers::NameToLayer((*layers)[i].GetString()) : -1;
        good = layer >= 0;
        if (good) mask |= 1u << layer;
      }
      if (good) r.setBlockingMask(mask);
      else f.string("blockingLayers");  // not a list of layer names: logged as what it must be
    }
  });
  reader<Graphic>(readGraphic);
  reader<Image>([](Image& img, Fields& f) {
    readGraphic(img, f);
    // Without the key the current sprite stays; with a key that does not resolve, the sprite is
    // set to null and the reader reports failure.
    if (f.get("sprite")) img.setSprite(f.asset<engine::Sprite>("sprite"));
    if (auto v = f.choice("type", render::kSpriteDrawModeNames)) img.setType(*v);
    if (auto v = f.boolean("fillCenter")) img.setFillCenter(*v);
    if (auto v = f.choice("fillMethod", render::kFillDirectionNames)) img.setFillMethod(*v);
    if (auto v = f.number("fillAmount")) img.setFillAmount(*v);
    if (auto v = f.boolean("preserveAspect")) img.setPreserveAspect(*v);
  });
  reader<RawImage>([](RawImage& img, Fields& f) {
    readGraphic(img, f);
    // Resolved as the base engine::Object, so this line does not narrow down the kind of asset.
    if (f.get("texture")) img.setTexture(f.asset<engine::Object>("texture"));
    if (auto v = f.numbers<4>("uvRect")) img.setUvRect({(*v)[0], (*v)[1], (*v)[2], (*v)[3]});
  });
  reader<Text>([](Text& t, Fields& f) {
    readGraphic(t, f);
    if (auto v = f.string("text")) t.setText(*v);
    if (f.get("font")) t.setFont(f.asset<engine::Font>("font"));
    // Any integer passes here. A size below 1 is refused and logged by setFontSize itself, which
    // does not make this reader report failure.
    if (auto v = f.integer("fontSize")) t.setFontSize(*v);
    if (auto v = f.choice("fontStyle", Text::kFontStyleNames)) t.setFontStyle(*v);
    if (auto v = f.choice("alignment", render::kTextAnchorNames)) t.setAlignment(*v);
    if (auto v = f.choice("horizontalOverflow", render::kHorizontalWrapModeNames)) t.setHorizontalOverflow(*v);
    if (auto v = f.choice("verticalOverflow", render::kVerticalWrapModeNames)) t.setVerticalOverflow(*v);
    if (auto v = f.number("lineSpacing")) t.setLineSpacing(*v);
    if (auto v = f.boolean("richText")) t.setSupportRichText(*v);
  });
  reader<Selectable>(readSelectable);
  reader<Button>([](Button& b, Fields& f) { readSelectable(b, f); });
  reader<Toggle>([](Toggle& t, Fields& f) {
    readSelectable(t, f);
    // Loading sets the starting value silently, so listeners of onValueChanged are not called for
    // it. The graphic and group below are stored as paths that Awake resolves, so they have to be
    // set before it runs.
    if (auto v = f.boolean("isOn")) t.SetIsOnWithoutNotify(*v);
    if (auto v = f.string("graphic")) t.setGraphicPath(*v);
    if (auto v = f.string("group")) t.setGroupPath(*v);
  });
  reader<ToggleGroup>([](ToggleGroup& g, Fields& f) {
    if (auto v = f.boolean("allowSwitchOff")) g.setAllowSwitchOff(*v);
  });
  reader<ScrollRect>([](ScrollRect& s, Fields& f) {
    // Both objects are given as paths and are not looked up here.
    if (auto v = f.string("content")) s.setContentPath(*v);
    if (auto v = f.string("viewport")) s.setViewportPath(*v);
    if (auto v = f.boolean("horizontal")) s.setHorizontal(*v);
    if (auto v = f.boolean("vertical")) s.setVertical(*v);
    if (auto v = f.choice("movementType", ScrollRect::kMovementTypeNames)) s.setMovementType(*v);
    if (auto v = f.number("elasticity")) s.setElasticity(*v);
    if (auto v = f.boolean("inertia")) s.setInertia(*v);
    if (auto v = f.number("decelerationRate")) s.setDecelerationRate(*v);
    if (auto v = f.number("scrollSensitivity")) s.setScrollSensitivity(*v);
  });
  reader<EventTrigger>(readEventTrigger);
  reader<EventSystem>([](EventSystem& e, Fields& f) {
    if (auto v = f.integer("pixelDragThreshold")) e.setPixelDragThreshold(*v);
  });
}

}  // namespace ui
