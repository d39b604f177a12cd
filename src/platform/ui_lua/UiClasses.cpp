#include "platform/ui_lua/UiClasses.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets/Font.h"
#include "platform/assets/Material.h"
#include "platform/assets/Sprite.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Class.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui_lua/UiEvent.h"
#include "platform/ui_lua/ValueTypes.h"

namespace uilua {
namespace {

using engine::Color;
using engine::Component;
using engine::GameObject;
using engine::Object;
using render::Rect;

// A component class: Lua passes it wherever a Component or an Object is expected.
template <class T, class... Bases>
luavm::Class<T> component(const std::string& name) {
  luavm::Class<T> c(name);
  (c.template base<Bases>(), ...);
  c.template base<Component>().template base<Object>();
  return c;
}

// ---- scene objects and layers ----

struct LayerMask {};

int objectLayer(const GameObject& go) { return go.layer(); }
void setObjectLayer(GameObject& go, int layer) { go.setLayer(layer); }
// The UI types that only work on a rectangle bring one along, so a screen built from Lua needs no
// separate AddComponent("RectTransform") for each of them.
bool needsRectangle(const Component& c) {
  return dynamic_cast<const ui::Graphic*>(&c) || dynamic_cast<const ui::Canvas*>(&c) ||
         dynamic_cast<const ui::ScrollRect*>(&c) || dynamic_cast<const ui::RectMask2D*>(&c);
}
Component* addComponent(GameObject& go, const std::string& typeName) {
  Component* added = go.AddComponent(typeName);
  if (added && needsRectangle(*added)) ui::RectTransform::ensure(&go);
  return added;
}

int nameToLayer(const std::string& name) { return engine::Layers::NameToLayer(name); }
std::string layerToName(int layer) { return engine::Layers::LayerToName(layer); }
// Up to eight names, as content writes them: LayerMask.GetMask("UI", "Guide").
using Name = std::optional<std::string>;
int getMask(Name a, Name b, Name c, Name d, Name e, Name f, Name g, Name h) {
  uint32_t mask = 0;
  for (const Name* n : {&a, &b, &c, &d, &e, &f, &g, &h}) {
    if (*n) mask |= engine::Layers::GetMask({**n});
  }
  return static_cast<int>(mask);
}
int getMaskOf(const std::vector<std::string>& names) {
  uint32_t mask = 0;
  for (const auto& n : names) mask |= engine::Layers::GetMask({n});
  return static_cast<int>(mask);
}

// ---- RectTransform ----

using ui::RectTransform;
glm::vec2 anchorMin(const RectTransform& r) { return r.anchorMin(); }
void setAnchorMin(RectTransform& r, glm::vec2 v) { r.setAnchorMin(v); }
glm::vec2 anchorMax(const RectTransform& r) { return r.anchorMax(); }
void setAnchorMax(RectTransform& r, glm::vec2 v) { r.setAnchorMax(v); }
glm::vec2 pivot(const RectTransform& r) { return r.pivot(); }
void setPivot(RectTransform& r, glm::vec2 v) { r.setPivot(v); }
glm::vec2 anchoredPosition(const RectTransform& r) { return r.anchoredPosition(); }
void setAnchoredPosition(RectTransform& r, glm::vec2 v) { r.setAnchoredPosition(v); }
glm::vec2 sizeDelta(const RectTransform& r) { return r.sizeDelta(); }
void setSizeDelta(RectTransform& r, glm::vec2 v) { r.setSizeDelta(v); }
glm::vec2 offsetMin(const RectTransform& r) { return r.offsetMin(); }
void setOffsetMin(RectTransform& r, glm::vec2 v) { r.setOffsetMin(v); }
glm::vec2 offsetMax(const RectTransform& r) { return r.offsetMax(); }
void setOffsetMax(RectTransform& r, glm::vec2 v) { r.setOffsetMax(v); }
Rect rectOf(const RectTransform& r) { return r.rect(); }
std::vector<glm::vec3> corners(const std::array<glm::vec3, 4>& c) { return {c.begin(), c.end()}; }
std::vector<glm::vec3> worldCorners(const RectTransform& r) { return corners(r.GetWorldCorners()); }
std::vector<glm::vec3> localCorners(const RectTransform& r) { return corners(r.GetLocalCorners()); }
void setSizeWithCurrentAnchors(RectTransform& r, RectTransform::Axis axis, float size) {
  r.SetSizeWithCurrentAnchors(axis, size);
}
// The Transform members content calls on a rectangle, which lives beside the object's Transform.
glm::vec3 rtPosition(const RectTransform& r) { return r.transform()->position(); }
void setRtPosition(RectTransform& r, const glm::vec3& p) { r.transform()->setPosition(p); }
glm::vec3 rtLocalPosition(const RectTransform& r) { return r.transform()->localPosition(); }
void setRtLocalPosition(RectTransform& r, const glm::vec3& p) { r.transform()->setLocalPosition(p); }
glm::vec3 rtLocalScale(const RectTransform& r) { return r.transform()->localScale(); }
void setRtLocalScale(RectTransform& r, const glm::vec3& s) { r.transform()->setLocalScale(s); }
engine::Transform* rtParent(const RectTransform& r) { return r.transform()->parent(); }
void rtSetParent(RectTransform& r, engine::Transform* parent, std::optional<bool> worldPositionStays) {
  r.transform()->SetParent(parent, worldPositionStays.value_or(true));
}
// A rectangle stands for its object's Transform where a parent is given.
void rtSetParentRect(RectTransform& r, RectTransform* parent, std::optional<bool> worldPositionStays) {
  rtSetParent(r, parent ? parent->transform() : nullptr, worldPositionStays);
}
void setParentRect(engine::Transform& t, RectTransform* parent, std::optional<bool> worldPositionStays) {
  t.SetParent(parent ? parent->transform() : nullptr, worldPositionStays.value_or(true));
}
int rtChildCount(const RectTransform& r) { return r.transform()->childCount(); }
engine::Transform* rtChild(const RectTransform& r, int index) { return r.transform()->GetChild(index); }
engine::Transform* rtFind(const RectTransform& r, const std::string& path) { return r.transform()->Find(path); }

// ---- canvases ----

using ui::Canvas;
ui::RenderMode renderMode(const Canvas& c) { return c.renderMode(); }
void setRenderMode(Canvas& c, ui::RenderMode m) { c.setRenderMode(m); }
engine::Camera* worldCamera(const Canvas& c) { return c.worldCamera(); }
void setWorldCamera(Canvas& c, engine::Camera* camera) { c.setWorldCamera(camera); }
float planeDistance(const Canvas& c) { return c.planeDistance(); }
void setPlaneDistance(Canvas& c, float d) { c.setPlaneDistance(d); }
const std::string& sortingLayerName(const Canvas& c) { return c.sortingLayerName(); }
void setSortingLayerName(Canvas& c, const std::string& name) { c.setSortingLayerName(name); }
int sortingOrder(const Canvas& c) { return c.sortingOrder(); }
void setSortingOrder(Canvas& c, int order) { c.setSortingOrder(order); }
bool overrideSorting(const Canvas& c) { return c.overrideSorting(); }
void setOverrideSorting(Canvas& c, bool v) { c.setOverrideSorting(v); }
float canvasScale(const Canvas& c) { return c.scaleFactor(); }
void setCanvasScale(Canvas& c, float f) { c.setScaleFactor(f); }
bool isRootCanvas(const Canvas& c) { return c.isRootCanvas(); }
Canvas* rootCanvas(const Canvas& c) { return c.rootCanvas(); }
void forceUpdateCanvases() { Canvas::ForceUpdateCanvases(); }

using ui::CanvasScaler;
CanvasScaler::ScaleMode scaleMode(const CanvasScaler& s) { return s.uiScaleMode(); }
void setScaleMode(CanvasScaler& s, CanvasScaler::ScaleMode m) { s.setUiScaleMode(m); }
CanvasScaler::ScreenMatchMode matchMode(const CanvasScaler& s) { return s.screenMatchMode(); }
void setMatchMode(CanvasScaler& s, CanvasScaler::ScreenMatchMode m) { s.setScreenMatchMode(m); }
glm::vec2 referenceResolution(const CanvasScaler& s) { return s.referenceResolution(); }
void setReferenceResolution(CanvasScaler& s, glm::vec2 v) { s.setReferenceResolution(v); }
float matchWidthOrHeight(const CanvasScaler& s) { return s.matchWidthOrHeight(); }
void setMatchWidthOrHeight(CanvasScaler& s, float m) { s.setMatchWidthOrHeight(m); }
float scalerFactor(const CanvasScaler& s) { return s.scaleFactor(); }
void setScalerFactor(CanvasScaler& s, float f) { s.setScaleFactor(f); }
float pixelsPerUnit(const CanvasScaler& s) { return s.referencePixelsPerUnit(); }
void setPixelsPerUnit(CanvasScaler& s, float v) { s.setReferencePixelsPerUnit(v); }

using ui::CanvasGroup;
float groupAlpha(const CanvasGroup& g) { return g.alpha(); }
void setGroupAlpha(CanvasGroup& g, float a) { g.setAlpha(a); }
bool groupInteractable(const CanvasGroup& g) { return g.interactable(); }
void setGroupInteractable(CanvasGroup& g, bool v) { g.setInteractable(v); }
bool blocksRaycasts(const CanvasGroup& g) { return g.blocksRaycasts(); }
void setBlocksRaycasts(CanvasGroup& g, bool v) { g.setBlocksRaycasts(v); }
bool ignoreParentGroups(const CanvasGroup& g) { return g.ignoreParentGroups(); }
void setIgnoreParentGroups(CanvasGroup& g, bool v) { g.setIgnoreParentGroups(v); }

// ---- graphics ----

using ui::Graphic;
Color color(const Graphic& g) { return g.color(); }
void setColor(Graphic& g, const Color& c) { g.setColor(c); }
bool raycastTarget(const Graphic& g) { return g.raycastTarget(); }
void setRaycastTarget(Graphic& g, bool v) { g.setRaycastTarget(v); }
std::shared_ptr<engine::Material> material(const Graphic& g) { return g.material(); }
void setMaterial(Graphic& g, std::shared_ptr<engine::Material> m) { g.setMaterial(std::move(m)); }
RectTransform* graphicRect(const Graphic& g) { return g.rectTransform(); }
Canvas* graphicCanvas(const Graphic& g) { return g.canvas(); }
int graphicDepth(const Graphic& g) { return g.depth(); }
void crossFadeColor(Graphic& g, const Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                    std::optional<bool> useRGB) {
  g.CrossFadeColor(target, duration, ignoreTimeScale, useAlpha, useRGB.value_or(true));
}
void crossFadeAlpha(Graphic& g, float alpha, float duration, bool ignoreTimeScale) {
  g.CrossFadeAlpha(alpha, duration, ignoreTimeScale);
}

using ui::Image;
using Sprite = std::shared_ptr<engine::Sprite>;
Sprite sprite(const Image& i) { return i.sprite(); }
void setSprite(Image& i, Sprite s) { i.setSprite(std::move(s)); }
Sprite overrideSprite(const Image& i) { return i.overrideSprite(); }
void setOverrideSprite(Image& i, Sprite s) { i.setOverrideSprite(std::move(s)); }
Image::Type imageType(const Image& i) { return i.type(); }
void setImageType(Image& i, Image::Type t) { i.setType(t); }
bool fillCenter(const Image& i) { return i.fillCenter(); }
void setFillCenter(Image& i, bool v) { i.setFillCenter(v); }
Image::FillMethod fillMethod(const Image& i) { return i.fillMethod(); }
void setFillMethod(Image& i, Image::FillMethod m) { i.setFillMethod(m); }
float fillAmount(const Image& i) { return i.fillAmount(); }
void setFillAmount(Image& i, float a) { i.setFillAmount(a); }
bool preserveAspect(const Image& i) { return i.preserveAspect(); }
void setPreserveAspect(Image& i, bool v) { i.setPreserveAspect(v); }
float pixelsPerUnitMultiplier(const Image& i) { return i.pixelsPerUnitMultiplier(); }
void setPixelsPerUnitMultiplier(Image& i, float v) { i.setPixelsPerUnitMultiplier(v); }

using ui::RawImage;
std::shared_ptr<Object> rawTexture(const RawImage& r) { return r.texture(); }
void setRawTexture(RawImage& r, std::shared_ptr<Object> texture) { r.setTexture(std::move(texture)); }
Rect uvRect(const RawImage& r) { return r.uvRect(); }
void setUvRect(RawImage& r, const Rect& uv) { r.setUvRect(uv); }

using ui::Text;
const std::string& text(const Text& t) { return t.text(); }
void setText(Text& t, const std::string& s) { t.setText(s); }
std::shared_ptr<engine::Font> font(const Text& t) { return t.font(); }
void setFont(Text& t, std::shared_ptr<engine::Font> f) { t.setFont(std::move(f)); }
int fontSize(const Text& t) { return t.fontSize(); }
void setFontSize(Text& t, int size) { t.setFontSize(size); }
Text::FontStyle fontStyle(const Text& t) { return t.fontStyle(); }
void setFontStyle(Text& t, Text::FontStyle s) { t.setFontStyle(s); }
float lineSpacing(const Text& t) { return t.lineSpacing(); }
void setLineSpacing(Text& t, float s) { t.setLineSpacing(s); }
bool richText(const Text& t) { return t.supportRichText(); }
void setRichText(Text& t, bool v) { t.setSupportRichText(v); }
render::TextAnchor alignment(const Text& t) { return t.alignment(); }
void setAlignment(Text& t, render::TextAnchor a) { t.setAlignment(a); }
render::HorizontalWrapMode horizontalOverflow(const Text& t) { return t.horizontalOverflow(); }
void setHorizontalOverflow(Text& t, render::HorizontalWrapMode m) { t.setHorizontalOverflow(m); }
render::VerticalWrapMode verticalOverflow(const Text& t) { return t.verticalOverflow(); }
void setVerticalOverflow(Text& t, render::VerticalWrapMode m) { t.setVerticalOverflow(m); }
float preferredWidth(Text& t) { return t.preferredWidth(); }
float preferredHeight(Text& t) { return t.preferredHeight(); }

Rect maskRect(const ui::RectMask2D& m) { return m.clipRect(); }

// ---- controls ----

using ui::Selectable;
bool interactable(const Selectable& s) { return s.interactable(); }
void setInteractable(Selectable& s, bool v) { s.setInteractable(v); }
bool isInteractable(const Selectable& s) { return s.IsInteractable(); }
Selectable::Transition transition(const Selectable& s) { return s.transition(); }
void setTransition(Selectable& s, Selectable::Transition t) { s.setTransition(t); }
ui::ColorBlock colors(const Selectable& s) { return s.colors(); }
void setColors(Selectable& s, const ui::ColorBlock& b) { s.setColors(b); }
Graphic* targetGraphic(const Selectable& s) { return s.targetGraphic(); }
void setTargetGraphic(Selectable& s, Graphic* g) { s.setTargetGraphic(g); }
Image* selectableImage(const Selectable& s) { return s.image(); }
void select(Selectable& s) { s.Select(); }

using ui::Button;
using ClickEvent = UiEvent<Button>;
std::shared_ptr<ClickEvent> onClick(Button& b) {
  return std::make_shared<ClickEvent>(b, [](Button& x) -> auto& { return x.onClick(); });
}

using ui::Toggle;
using ToggleEvent = UiEvent<Toggle, bool>;
bool isOn(const Toggle& t) { return t.isOn(); }
void setIsOn(Toggle& t, bool on) { t.setIsOn(on); }
void setIsOnWithoutNotify(Toggle& t, bool on) { t.SetIsOnWithoutNotify(on); }
std::shared_ptr<ToggleEvent> toggleChanged(Toggle& t) {
  return std::make_shared<ToggleEvent>(t, [](Toggle& x) -> auto& { return x.onValueChanged(); });
}
Graphic* toggleGraphic(const Toggle& t) { return t.graphic(); }
void setToggleGraphic(Toggle& t, Graphic* g) { t.setGraphic(g); }
ui::ToggleGroup* toggleGroup(const Toggle& t) { return t.group(); }
void setToggleGroup(Toggle& t, ui::ToggleGroup* g) { t.setGroup(g); }

using ui::ToggleGroup;
bool allowSwitchOff(const ToggleGroup& g) { return g.allowSwitchOff(); }
void setAllowSwitchOff(ToggleGroup& g, bool v) { g.setAllowSwitchOff(v); }
bool anyTogglesOn(const ToggleGroup& g) { return g.AnyTogglesOn(); }
std::vector<Toggle*> activeToggles(const ToggleGroup& g) { return g.ActiveToggles(); }
void setAllTogglesOff(ToggleGroup& g, std::optional<bool> sendCallback) { g.SetAllTogglesOff(sendCallback.value_or(true)); }

using ui::ScrollRect;
using ScrollEvent = UiEvent<ScrollRect, glm::vec2>;
RectTransform* content(const ScrollRect& s) { return s.content(); }
void setContent(ScrollRect& s, RectTransform* r) { s.setContent(r); }
RectTransform* viewport(const ScrollRect& s) { return s.viewport(); }
void setViewport(ScrollRect& s, RectTransform* r) { s.setViewport(r); }
bool horizontal(const ScrollRect& s) { return s.horizontal(); }
void setHorizontal(ScrollRect& s, bool v) { s.setHorizontal(v); }
bool vertical(const ScrollRect& s) { return s.vertical(); }
void setVertical(ScrollRect& s, bool v) { s.setVertical(v); }
ScrollRect::MovementType movementType(const ScrollRect& s) { return s.movementType(); }
void setMovementType(ScrollRect& s, ScrollRect::MovementType t) { s.setMovementType(t); }
float elasticity(const ScrollRect& s) { return s.elasticity(); }
void setElasticity(ScrollRect& s, float v) { s.setElasticity(v); }
bool inertia(const ScrollRect& s) { return s.inertia(); }
void setInertia(ScrollRect& s, bool v) { s.setInertia(v); }
float decelerationRate(const ScrollRect& s) { return s.decelerationRate(); }
void setDecelerationRate(ScrollRect& s, float v) { s.setDecelerationRate(v); }
float scrollSensitivity(const ScrollRect& s) { return s.scrollSensitivity(); }
void setScrollSensitivity(ScrollRect& s, float v) { s.setScrollSensitivity(v); }
glm::vec2 velocity(const ScrollRect& s) { return s.velocity(); }
void setVelocity(ScrollRect& s, glm::vec2 v) { s.setVelocity(v); }
glm::vec2 normalizedPosition(const ScrollRect& s) { return s.normalizedPosition(); }
void setNormalizedPosition(ScrollRect& s, glm::vec2 p) { s.setNormalizedPosition(p); }
float horizontalPosition(const ScrollRect& s) { return s.horizontalNormalizedPosition(); }
void setHorizontalPosition(ScrollRect& s, float v) { s.setHorizontalNormalizedPosition(v); }
float verticalPosition(const ScrollRect& s) { return s.verticalNormalizedPosition(); }
void setVerticalPosition(ScrollRect& s, float v) { s.setVerticalNormalizedPosition(v); }
bool isDragging(const ScrollRect& s) { return s.isDragging(); }
void stopMovement(ScrollRect& s) { s.StopMovement(); }
std::shared_ptr<ScrollEvent> scrollChanged(ScrollRect& s) {
  return std::make_shared<ScrollEvent>(s, [](ScrollRect& x) -> auto& { return x.onValueChanged(); });
}

void describeLayers() {
  luavm::Class<GameObject>("GameObject")
      .property<&objectLayer, &setObjectLayer>("layer")
      .method<&addComponent>("AddComponent");
  luavm::Class<LayerMask>("LayerMask")
      .function<&nameToLayer>("NameToLayer")
      .function<&layerToName>("LayerToName")
      .function<&getMask>("GetMask")
      .function<&getMaskOf>("GetMask");
}

void describeRectTransform() {
  using Axis = RectTransform::Axis;
  component<RectTransform>("RectTransform")
      .property<&anchorMin, &setAnchorMin>("anchorMin")
      .property<&anchorMax, &setAnchorMax>("anchorMax")
      .property<&pivot, &setPivot>("pivot")
      .property<&anchoredPosition, &setAnchoredPosition>("anchoredPosition")
      .property<&sizeDelta, &setSizeDelta>("sizeDelta")
      .property<&offsetMin, &setOffsetMin>("offsetMin")
      .property<&offsetMax, &setOffsetMax>("offsetMax")
      .property<&rectOf>("rect")
      .method<&worldCorners>("GetWorldCorners")
      .method<&localCorners>("GetLocalCorners")
      .method<&setSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors")
      .property<&rtPosition, &setRtPosition>("position")
      .property<&rtLocalPosition, &setRtLocalPosition>("localPosition")
      .property<&rtLocalScale, &setRtLocalScale>("localScale")
      .property<&rtParent>("parent")
      .method<&rtSetParent>("SetParent")
      .method<&rtSetParentRect>("SetParent")
      .property<&rtChildCount>("childCount")
      .method<&rtChild>("GetChild")
      .method<&rtFind>("Find")
      .enumeration<Axis>("Axis", {{"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}});
  luavm::Class<engine::Transform>("Transform").method<&setParentRect>("SetParent");
}

void describeCanvases() {
  using ui::RenderMode;
  luavm::Class<RenderMode>("RenderMode")
      .constant("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
      .constant("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
      .constant("WorldSpace", RenderMode::WorldSpace);
  component<Canvas>("Canvas")
      .property<&renderMode, &setRenderMode>("renderMode")
      .property<&worldCamera, &setWorldCamera>("worldCamera")
      .property<&planeDistance, &setPlaneDistance>("planeDistance")
      .property<&sortingLayerName, &setSortingLayerName>("sortingLayerName")
      .property<&sortingOrder, &setSortingOrder>("sortingOrder")
      .property<&overrideSorting, &setOverrideSorting>("overrideSorting")
      .property<&canvasScale, &setCanvasScale>("scaleFactor")
      .property<&isRootCanvas>("isRootCanvas")
      .property<&rootCanvas>("rootCanvas")
      .function<&forceUpdateCanvases>("ForceUpdateCanvases");

  using Scale = CanvasScaler::ScaleMode;
  using Match = CanvasScaler::ScreenMatchMode;
  component<CanvasScaler>("CanvasScaler")
      .property<&scaleMode, &setScaleMode>("uiScaleMode")
      .property<&matchMode, &setMatchMode>("screenMatchMode")
      .property<&referenceResolution, &setReferenceResolution>("referenceResolution")
      .property<&matchWidthOrHeight, &setMatchWidthOrHeight>("matchWidthOrHeight")
      .property<&scalerFactor, &setScalerFactor>("scaleFactor")
      .property<&pixelsPerUnit, &setPixelsPerUnit>("referencePixelsPerUnit")
      .enumeration<Scale>("ScaleMode", {{"ConstantPixelSize", Scale::ConstantPixelSize},
                                        {"ScaleWithScreenSize", Scale::ScaleWithScreenSize}})
      .enumeration<Match>("ScreenMatchMode", {{"MatchWidthOrHeight", Match::MatchWidthOrHeight},
                                              {"Expand", Match::Expand},
                                              {"Shrink", Match::Shrink}});

  component<CanvasGroup>("CanvasGroup")
      .property<&groupAlpha, &setGroupAlpha>("alpha")
      .property<&groupInteractable, &setGroupInteractable>("interactable")
      .property<&blocksRaycasts, &setBlocksRaycasts>("blocksRaycasts")
      .property<&ignoreParentGroups, &setIgnoreParentGroups>("ignoreParentGroups");

  component<ui::RectMask2D>("RectMask2D").property<&maskRect>("canvasRect");
}

void describeGraphics() {
  component<Graphic>("Graphic")
      .property<&color, &setColor>("color")
      .property<&raycastTarget, &setRaycastTarget>("raycastTarget")
      .property<&material, &setMaterial>("material")
      .property<&graphicRect>("rectTransform")
      .property<&graphicCanvas>("canvas")
      .property<&graphicDepth>("depth")
      .method<&crossFadeColor>("CrossFadeColor")
      .method<&crossFadeAlpha>("CrossFadeAlpha");

  using Type = Image::Type;
  using Fill = Image::FillMethod;
  component<Image, Graphic>("Image")
      .property<&sprite, &setSprite>("sprite")
      .property<&overrideSprite, &setOverrideSprite>("overrideSprite")
      .property<&imageType, &setImageType>("type")
      .property<&fillCenter, &setFillCenter>("fillCenter")
      .property<&fillMethod, &setFillMethod>("fillMethod")
      .property<&fillAmount, &setFillAmount>("fillAmount")
      .property<&preserveAspect, &setPreserveAspect>("preserveAspect")
      .property<&pixelsPerUnitMultiplier, &setPixelsPerUnitMultiplier>("pixelsPerUnitMultiplier")
      .method<&Image::SetNativeSize>("SetNativeSize")
      .enumeration<Type>("Type", {{"Simple", Type::Simple},
                                  {"Sliced", Type::Sliced},
                                  {"Tiled", Type::Tiled},
                                  {"Filled", Type::Filled}})
      .enumeration<Fill>("FillMethod", {{"LeftToRight", Fill::LeftToRight},
                                        {"RightToLeft", Fill::RightToLeft},
                                        {"BottomToTop", Fill::BottomToTop},
                                        {"TopToBottom", Fill::TopToBottom}});

  component<RawImage, Graphic>("RawImage")
      .property<&rawTexture, &setRawTexture>("texture")
      .property<&uvRect, &setUvRect>("uvRect")
      .method<&RawImage::SetNativeSize>("SetNativeSize");

  using Style = Text::FontStyle;
  component<Text, Graphic>("Text")
      .property<&text, &setText>("text")
      .property<&font, &setFont>("font")
      .property<&fontSize, &setFontSize>("fontSize")
      .property<&fontStyle, &setFontStyle>("fontStyle")
      .property<&lineSpacing, &setLineSpacing>("lineSpacing")
      .property<&richText, &setRichText>("supportRichText")
      .property<&alignment, &setAlignment>("alignment")
      .property<&horizontalOverflow, &setHorizontalOverflow>("horizontalOverflow")
      .property<&verticalOverflow, &setVerticalOverflow>("verticalOverflow")
      .property<&preferredWidth>("preferredWidth")
      .property<&preferredHeight>("preferredHeight");

  luavm::Class<Style>("FontStyle")
      .constant("Normal", Style::Normal)
      .constant("Bold", Style::Bold)
      .constant("Italic", Style::Italic)
      .constant("BoldAndItalic", Style::BoldAndItalic);
  using Anchor = render::TextAnchor;
  luavm::Class<Anchor>("TextAnchor")
      .constant("UpperLeft", Anchor::UpperLeft)
      .constant("UpperCenter", Anchor::UpperCenter)
      .constant("UpperRight", Anchor::UpperRight)
      .constant("MiddleLeft", Anchor::MiddleLeft)
      .constant("MiddleCenter", Anchor::MiddleCenter)
      .constant("MiddleRight", Anchor::MiddleRight)
      .constant("LowerLeft", Anchor::LowerLeft)
      .constant("LowerCenter", Anchor::LowerCenter)
      .constant("LowerRight", Anchor::LowerRight);
  luavm::Class<render::HorizontalWrapMode>("HorizontalWrapMode")
      .constant("Wrap", render::HorizontalWrapMode::Wrap)
      .constant("Overflow", render::HorizontalWrapMode::Overflow);
  luavm::Class<render::VerticalWrapMode>("VerticalWrapMode")
      .constant("Truncate", render::VerticalWrapMode::Truncate)
      .constant("Overflow", render::VerticalWrapMode::Overflow);
}

void describeControls() {
  using Transition = Selectable::Transition;
  component<Selectable>("Selectable")
      .property<&interactable, &setInteractable>("interactable")
      .method<&isInteractable>("IsInteractable")
      .property<&transition, &setTransition>("transition")
      .property<&colors, &setColors>("colors")
      .property<&targetGraphic, &setTargetGraphic>("targetGraphic")
      .property<&selectableImage>("image")
      .method<&select>("Select")
      .enumeration<Transition>("Transition", {{"None", Transition::None},
                                              {"ColorTint", Transition::ColorTint},
                                              {"SpriteSwap", Transition::SpriteSwap}});

  describeEvent<Button>("Button.ClickEvent");
  component<Button, Selectable>("Button").property<&onClick>("onClick");

  describeEvent<Toggle, bool>("Toggle.ValueChangedEvent");
  component<Toggle, Selectable>("Toggle")
      .property<&isOn, &setIsOn>("isOn")
      .method<&setIsOnWithoutNotify>("SetIsOnWithoutNotify")
      .property<&toggleChanged>("onValueChanged")
      .property<&toggleGraphic, &setToggleGraphic>("graphic")
      .property<&toggleGroup, &setToggleGroup>("group");

  component<ToggleGroup>("ToggleGroup")
      .property<&allowSwitchOff, &setAllowSwitchOff>("allowSwitchOff")
      .method<&anyTogglesOn>("AnyTogglesOn")
      .method<&activeToggles>("ActiveToggles")
      .method<&setAllTogglesOff>("SetAllTogglesOff");

  using Movement = ScrollRect::MovementType;
  describeEvent<ScrollRect, glm::vec2>("ScrollRect.ValueChangedEvent");
  component<ScrollRect>("ScrollRect")
      .property<&content, &setContent>("content")
      .property<&viewport, &setViewport>("viewport")
      .property<&horizontal, &setHorizontal>("horizontal")
      .property<&vertical, &setVertical>("vertical")
      .property<&movementType, &setMovementType>("movementType")
      .property<&elasticity, &setElasticity>("elasticity")
      .property<&inertia, &setInertia>("inertia")
      .property<&decelerationRate, &setDecelerationRate>("decelerationRate")
      .property<&scrollSensitivity, &setScrollSensitivity>("scrollSensitivity")
      .property<&velocity, &setVelocity>("velocity")
      .property<&normalizedPosition, &setNormalizedPosition>("normalizedPosition")
      .property<&horizontalPosition, &setHorizontalPosition>("horizontalNormalizedPosition")
      .property<&verticalPosition, &setVerticalPosition>("verticalNormalizedPosition")
      .property<&isDragging>("isDragging")
      .method<&stopMovement>("StopMovement")
      .property<&scrollChanged>("onValueChanged")
      .enumeration<Movement>("MovementType", {{"Unrestricted", Movement::Unrestricted},
                                              {"Elastic", Movement::Elastic},
                                              {"Clamped", Movement::Clamped}});
}

}  // namespace

void registerUiClasses() {
  enginelua::describeEngineClasses();
  describeValueClasses();
  describeRenderClasses();
  describeLayers();
  describeRectTransform();
  describeCanvases();
  describeGraphics();
  describeControls();
  describeEventClasses();
}

}  // namespace uilua
