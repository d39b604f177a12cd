/*
 * Gives Lua the layer, rectangle, canvas, scaler and group members, and runs the whole UI
 * registration through registerUiClasses. Thin functions in the unnamed namespace adapt the native
 * types, and the describe functions bind them to Lua names. Most of them pass a value straight
 * through; the ones that do more add a missing rectangle, build layer masks, fill in defaults or
 * turn a rectangle into its Transform. A RectTransform's position, scale, parent and children are
 * those of the Transform beside it, so scripts can treat the rectangle as if it were one.
 */
#include "platform/ui_lua/UiClasses.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine_lua/EngineClasses.h"
#include "platform/luavm/Class.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui_lua/ComponentClass.h"
#include "platform/ui_lua/ValueTypes.h"

namespace uilua {
namespace {

using engine::Color;
using engine::Component;
using engine::GameObject;
using engine::Object;
using render::Rect;

// ---- scene objects and layers ----

struct LayerMask {};

int objectLayer(const GameObject& go) { return go.layer(); }
void setObjectLayer(GameObject& go, int layer) { go.setLayer(layer); }
// The UI types that only work on a rectangle bring one along, so a screen built from Lua needs no
// separate AddComponent("RectTransform") for each of them.
bool needsRectangle(const Component& c) {
  // The casts work on pointers, so a type that doesn't match gives null instead of throwing.
  // Classes derived from these four match as well, which is how one Graphic test covers its
  // subclasses.
  return dynamic_cast<const ui::Graphic*>(&c) || dynamic_cast<const ui::Canvas*>(&c) ||
         dynamic_cast<const ui::ScrollRect*>(&c) || dynamic_cast<const ui::RectMask2D*>(&c);
}
// The component is created first because the type arrives as a string, and needsRectangle has to
// look at a real instance. When creation gives null, no rectangle is ensured and the null goes
// back to the caller.
Component* addComponent(GameObject& go, const std::string& typeName) {
  Component* added = go.AddComponent(typeName);
  if (added && needsRectangle(*added)) ui::RectTransform::ensure(&go);
  return added;
}

int nameToLayer(const std::string& name) { return engine::Layers::NameToLayer(name); }
std::string layerToName(int layer) { return engine::Layers::LayerToName(layer); }
// Up to eight names, as content writes them: LayerMask.GetMask("UI", "Guide").
using Name = std::optional<std::string>;
// Eight optional parameters stand in for a variable argument list. An absent name is skipped
// without ending the loop, so a gap doesn't hide later names. Repeating a name changes nothing, as
// the bits are joined with OR, and no names at all give 0. If two names yielded the bits 32 and
// 256, the result would be 288.
int getMask(Name a, Name b, Name c, Name d, Name e, Name f, Name g, Name h) {
  uint32_t mask = 0;
  // Walks over addresses so the optional strings aren't copied into the list.
  for (const Name* n : {&a, &b, &c, &d, &e, &f, &g, &h}) {
    // The first star reaches the optional, the second the string inside it.
    if (*n) mask |= engine::Layers::GetMask({**n});
  }
  // Bits are gathered unsigned and converted at the end. A mask holding the top bit therefore
  // reaches Lua as a negative number: 0x80000000 becomes -2147483648.
  return static_cast<int>(mask);
}
// The same union for names given as one list; an empty list gives 0. It is bound to the Lua name
// GetMask too, so the argument types tell the two forms apart.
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
// Copies the fixed array of four into a vector in the same order. Scripts receive a snapshot, so
// changing it doesn't move the rectangle.
std::vector<glm::vec3> corners(const std::array<glm::vec3, 4>& c) { return {c.begin(), c.end()}; }
std::vector<glm::vec3> worldCorners(const RectTransform& r) { return corners(r.GetWorldCorners()); }
std::vector<glm::vec3> localCorners(const RectTransform& r) { return corners(r.GetLocalCorners()); }
void setSizeWithCurrentAnchors(RectTransform& r, RectTransform::Axis axis, float size) {
  r.SetSizeWithCurrentAnchors(axis, size);
}
// The Transform members content calls on a rectangle, which lives beside the object's Transform.
glm::vec3 rtPosition(const RectTransform& r) { return r.transform()->position(); }
// This and the other forwards use r.transform() directly, so the rectangle must be attached to an
// object that has a Transform.
void setRtPosition(RectTransform& r, const glm::vec3& p) { r.transform()->setPosition(p); }
glm::vec3 rtLocalPosition(const RectTransform& r) { return r.transform()->localPosition(); }
void setRtLocalPosition(RectTransform& r, const glm::vec3& p) { r.transform()->setLocalPosition(p); }
glm::vec3 rtLocalScale(const RectTransform& r) { return r.transform()->localScale(); }
void setRtLocalScale(RectTransform& r, const glm::vec3& s) { r.transform()->setLocalScale(s); }
engine::Transform* rtParent(const RectTransform& r) { return r.transform()->parent(); }
// Leaving out the last argument means true. A null parent is passed on to the Transform unchanged.
void rtSetParent(RectTransform& r, engine::Transform* parent, std::optional<bool> worldPositionStays) {
  r.transform()->SetParent(parent, worldPositionStays.value_or(true));
}
// A rectangle stands for its object's Transform where a parent is given.
void rtSetParentRect(RectTransform& r, RectTransform* parent, std::optional<bool> worldPositionStays) {
  // Goes through rtSetParent so that the default for the last argument is the same whichever kind
  // of parent is given. A null rectangle becomes a null Transform.
  rtSetParent(r, parent ? parent->transform() : nullptr, worldPositionStays);
}
// The opposite case, a plain Transform placed under a rectangle. The default of true is written
// out again here and has to agree with the one in rtSetParent.
void setParentRect(engine::Transform& t, RectTransform* parent, std::optional<bool> worldPositionStays) {
  t.SetParent(parent ? parent->transform() : nullptr, worldPositionStays.value_or(true));
}
int rtChildCount(const RectTransform& r) { return r.transform()->childCount(); }
// The index goes on as given; no shift is made here for Lua's one-based tables.
engine::Transform* rtChild(const RectTransform& r, int index) { return r.transform()->GetChild(index); }
engine::Transform* rtFind(const RectTransform& r, const std::string& path) { return r.transform()->Find(path); }

// Lua reads this value as canvasRect, although the native getter is called clipRect.
Rect maskRect(const ui::RectMask2D& m) { return m.clipRect(); }

// ---- canvases ----

using ui::Canvas;
ui::RenderMode renderMode(const Canvas& c) { return c.renderMode(); }
void setRenderMode(Canvas& c, ui::RenderMode m) { c.setRenderMode(m); }
engine::Camera* worldCamera(const Canvas& c) { return c.worldCamera(); }
// The camera is passed as a raw pointer, so this wrapper takes no ownership of it.
void setWorldCamera(Canvas& c, engine::Camera* camera) { c.setWorldCamera(camera); }
float planeDistance(const Canvas& c) { return c.planeDistance(); }
void setPlaneDistance(Canvas& c, float d) { c.setPlaneDistance(d); }
const std::string& sortingLayerName(const Canvas& c) { return c.sortingLayerName(); }
void setSortingLayerName(Canvas& c, const std::string& name) { c.setSortingLayerName(name); }
int sortingOrder(const Canvas& c) { return c.sortingOrder(); }
void setSortingOrder(Canvas& c, int order) { c.setSortingOrder(order); }
bool overrideSorting(const Canvas& c) { return c.overrideSorting(); }
void setOverrideSorting(Canvas& c, bool v) { c.setOverrideSorting(v); }
// Canvas and CanvasScaler both show Lua a scaleFactor, so the wrappers need different C++ names:
// the address of an overloaded function is ambiguous as a template argument whose type is deduced.
float canvasScale(const Canvas& c) { return c.scaleFactor(); }
void setCanvasScale(Canvas& c, float f) { c.setScaleFactor(f); }
bool isRootCanvas(const Canvas& c) { return c.isRootCanvas(); }
Canvas* rootCanvas(const Canvas& c) { return c.rootCanvas(); }
// Takes no canvas because the native call is static, and is bound as a function of the class for
// the same reason.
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
// The number is handed over as it is, with no clamping at this level.
void setGroupAlpha(CanvasGroup& g, float a) { g.setAlpha(a); }
bool groupInteractable(const CanvasGroup& g) { return g.interactable(); }
void setGroupInteractable(CanvasGroup& g, bool v) { g.setInteractable(v); }
bool blocksRaycasts(const CanvasGroup& g) { return g.blocksRaycasts(); }
void setBlocksRaycasts(CanvasGroup& g, bool v) { g.setBlocksRaycasts(v); }
bool ignoreParentGroups(const CanvasGroup& g) { return g.ignoreParentGroups(); }
void setIgnoreParentGroups(CanvasGroup& g, bool v) { g.setIgnoreParentGroups(v); }

// Binding AddComponent to the wrapper above means the rectangle is already there when a script
// gets its new component back.
void describeLayers() {
  luavm::Class<GameObject>("GameObject")
      .property<&objectLayer, &setObjectLayer>("layer")
      .method<&addComponent>("AddComponent");
  // LayerMask is an empty struct that serves as a home for these functions; the masks themselves
  // travel as plain integers.
  luavm::Class<LayerMask>("LayerMask")
      .function<&nameToLayer>("NameToLayer")
      .function<&layerToName>("LayerToName")
      .function<&getMask>("GetMask")
      .function<&getMaskOf>("GetMask");
}

// SetParent is bound twice, once for a Transform and once for a rectangle. With nil as the parent,
// both forms end in a null Transform, so it doesn't matter which one is picked. The corner methods
// return lists, while rect, parent and childCount can be read but not assigned.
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
  // Lets a Transform accept a rectangle as its parent, matching what the rectangle's own SetParent
  // allows.
  luavm::Class<engine::Transform>("Transform").method<&setParentRect>("SetParent");
}

void describeCanvases() {
  using ui::RenderMode;
  // RenderMode is a class of its own in Lua, unlike the scaler's two modes, which are described as
  // enumerations of CanvasScaler.
  luavm::Class<RenderMode>("RenderMode")
      .constant("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
      .constant("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
      .constant("WorldSpace", RenderMode::WorldSpace);
  // isRootCanvas and rootCanvas have getters only, as they report where a canvas stands and aren't
  // settings.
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
  // The two enumerations supply the values for uiScaleMode and screenMatchMode, so a mode added to
  // the native type must be listed here before scripts can name it.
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

}  // namespace

// The engine classes go first because later descriptions name Object and Component as bases. A new
// describe function has to be called from here, directly or through one of these, for its names to
// reach Lua.
void registerUiClasses() {
  enginelua::describeEngineClasses();
  describeValueClasses();
  describeRenderClasses();
  describeLayers();
  describeRectTransform();
  describeCanvases();
  describeGraphicClasses();
  describeControlClasses();
  describeEventClasses();
}

}  // namespace uilua
