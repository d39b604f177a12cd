/*
 * Runs the whole description of the UI for Lua and supplies the part for layers, rectangles and
 * canvases. registerUiClasses is the entry point and fixes the order: component registry, engine
 * classes, value types, then the classes built on them. Many functions here are thin adapters that
 * fill in optional arguments or forward a rectangle's calls to the Transform of the same object.
 * Apart from the class descriptions, nothing is stored between calls.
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
#include "platform/ui/UiComponents.h"
#include "platform/engine_lua/ComponentClass.h"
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

// The UI types that only work on a rectangle bring one along, so a screen built from Lua needs no
// separate AddComponent("RectTransform") for each of them.
bool needsRectangle(const Component& c) {
  // dynamic_cast also accepts derived types, so the test for Graphic covers Image, RawImage and
  // Text without naming them. A new component that needs a rectangle and derives from none of
  // these four has to be added here.
  return dynamic_cast<const ui::Graphic*>(&c) || dynamic_cast<const ui::Canvas*>(&c) ||
         dynamic_cast<const ui::ScrollRect*>(&c) || dynamic_cast<const ui::RectMask2D*>(&c);
}
Component* addComponent(GameObject& go, const std::string& typeName) {
  Component* added = go.AddComponent(typeName);
  // Whether a rectangle is needed is known once the component exists, so this runs after
  // AddComponent. A null result skips it, and the caller still receives the component, not the
  // rectangle.
  if (added && needsRectangle(*added)) ui::RectTransform::ensure(&go);
  return added;
}

// Up to eight names, as content writes them: LayerMask.GetMask("UI", "Guide").
using Name = std::optional<std::string>;
// Missing arguments arrive as empty optionals. If "UI" gave the mask 32 and "Guide" gave 256, the
// result would be 288, with the other six adding nothing.
int getMask(Name a, Name b, Name c, Name d, Name e, Name f, Name g, Name h) {
  uint32_t mask = 0;
  // The list holds pointers so that the optional strings are not copied. Empty entries are skipped
  // rather than ending the loop, so a gap between names does no harm.
  for (const Name* n : {&a, &b, &c, &d, &e, &f, &g, &h}) {
    if (*n) mask |= engine::Layers::GetMask({**n});
  }
  // The bits are gathered unsigned and handed over as int, so a mask with bit 31 set reaches Lua
  // as a negative number.
  return static_cast<int>(mask);
}
// The form for a Lua list, with no limit of eight names. An empty list gives 0.
int getMaskOf(const std::vector<std::string>& names) {
  uint32_t mask = 0;
  for (const auto& n : names) mask |= engine::Layers::GetMask({n});
  return static_cast<int>(mask);
}

// ---- RectTransform ----

using ui::RectTransform;
// Turns the fixed array into a list for Lua, keeping the order of the four corners. The list is a
// copy, so changing it does not move the rectangle.
std::vector<glm::vec3> corners(const std::array<glm::vec3, 4>& c) { return {c.begin(), c.end()}; }
std::vector<glm::vec3> worldCorners(const RectTransform& r) { return corners(r.GetWorldCorners()); }
std::vector<glm::vec3> localCorners(const RectTransform& r) { return corners(r.GetLocalCorners()); }
void setSizeWithCurrentAnchors(RectTransform& r, RectTransform::Axis axis, float size) {
  r.SetSizeWithCurrentAnchors(axis, size);
}
// The Transform members content calls on a rectangle, which lives beside the object's Transform.
glm::vec3 rtPosition(const RectTransform& r) { return r.transform()->position(); }
// Writes land in the object's own Transform, so a script holding that Transform sees the same
// position. The rectangle keeps no second value here.
void setRtPosition(RectTransform& r, const glm::vec3& p) { r.transform()->setPosition(p); }
glm::vec3 rtLocalPosition(const RectTransform& r) { return r.transform()->localPosition(); }
void setRtLocalPosition(RectTransform& r, const glm::vec3& p) { r.transform()->setLocalPosition(p); }
glm::vec3 rtLocalScale(const RectTransform& r) { return r.transform()->localScale(); }
void setRtLocalScale(RectTransform& r, const glm::vec3& s) { r.transform()->setLocalScale(s); }
// Gives a Transform, not a RectTransform, so a script that walks up from a rectangle continues on
// Transforms. GetChild and Find below do the same.
engine::Transform* rtParent(const RectTransform& r) { return r.transform()->parent(); }
// A missing worldPositionStays counts as true; an explicit false is passed on.
void rtSetParent(RectTransform& r, engine::Transform* parent, std::optional<bool> worldPositionStays) {
  r.transform()->SetParent(parent, worldPositionStays.value_or(true));
}
// A rectangle stands for its object's Transform where a parent is given.
void rtSetParentRect(RectTransform& r, RectTransform* parent, std::optional<bool> worldPositionStays) {
  // A null rectangle becomes a null Transform instead of being dereferenced. The default for
  // worldPositionStays is left to rtSetParent.
  rtSetParent(r, parent ? parent->transform() : nullptr, worldPositionStays);
}
// The counterpart for a plain Transform as the child, so that either kind of handle can be placed
// under a rectangle. Its default has to match the one in rtSetParent.
void setParentRect(engine::Transform& t, RectTransform* parent, std::optional<bool> worldPositionStays) {
  t.SetParent(parent ? parent->transform() : nullptr, worldPositionStays.value_or(true));
}
int rtChildCount(const RectTransform& r) { return r.transform()->childCount(); }
// The index is passed on unchanged, with no shift for Lua's habit of counting from one.
engine::Transform* rtChild(const RectTransform& r, int index) { return r.transform()->GetChild(index); }
engine::Transform* rtFind(const RectTransform& r, const std::string& path) { return r.transform()->Find(path); }

// ---- canvases ----

using ui::Canvas;

using ui::CanvasScaler;

using ui::CanvasGroup;

void describeLayers() {
  // Adds to the GameObject class from the engine description. AddComponent is bound to the local
  // function so that components made by scripts get their rectangle.
  luavm::Class<GameObject>("GameObject")
      .property<&GameObject::layer, &GameObject::setLayer>("layer")
      .method<&addComponent>("AddComponent");
  // LayerMask is an empty struct that serves as a tag for the class name; its functions need no
  // instance. GetMask has two forms, separate names or one list, told apart by the arguments.
  luavm::Class<LayerMask>("LayerMask")
      .function<&engine::Layers::NameToLayer>("NameToLayer")
      .function<&engine::Layers::LayerToName>("LayerToName")
      .function<&getMask>("GetMask")
      .function<&getMaskOf>("GetMask");
}

void describeRectTransform() {
  // Position, scale, parent and child members are bound here through the adapters, so a script can
  // treat a rectangle like a Transform. SetParent has one form for each kind of parent handle, and
  // rect can only be read.
  enginelua::component<RectTransform>()
      .property<&RectTransform::anchorMin, &RectTransform::setAnchorMin>("anchorMin")
      .property<&RectTransform::anchorMax, &RectTransform::setAnchorMax>("anchorMax")
      .property<&RectTransform::pivot, &RectTransform::setPivot>("pivot")
      .property<&RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition>("anchoredPosition")
      .property<&RectTransform::sizeDelta, &RectTransform::setSizeDelta>("sizeDelta")
      .property<&RectTransform::offsetMin, &RectTransform::setOffsetMin>("offsetMin")
      .property<&RectTransform::offsetMax, &RectTransform::setOffsetMax>("offsetMax")
      .property<&RectTransform::rect>("rect")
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
      .enumeration("Axis", RectTransform::kAxisNames);
  // The Transform class gains a SetParent form that takes a rectangle.
  luavm::Class<engine::Transform>("Transform").method<&setParentRect>("SetParent");
}

void describeCanvases() {
  using ui::RenderMode;
  luavm::Class<RenderMode>("RenderMode").constants(ui::kRenderModeNames);
  // isRootCanvas and rootCanvas have no setter. ForceUpdateCanvases is bound as a function of the
  // class, so it is called without a particular canvas.
  enginelua::component<Canvas>()
      .property<&Canvas::renderMode, &Canvas::setRenderMode>("renderMode")
      .property<&Canvas::worldCamera, &Canvas::setWorldCamera>("worldCamera")
      .property<&Canvas::planeDistance, &Canvas::setPlaneDistance>("planeDistance")
      .property<&Canvas::sortingLayerName, &Canvas::setSortingLayerName>("sortingLayerName")
      .property<&Canvas::sortingOrder, &Canvas::setSortingOrder>("sortingOrder")
      .property<&Canvas::overrideSorting, &Canvas::setOverrideSorting>("overrideSorting")
      .property<&Canvas::scaleFactor, &Canvas::setScaleFactor>("scaleFactor")
      .property<&Canvas::isRootCanvas>("isRootCanvas")
      .property<&Canvas::rootCanvas>("rootCanvas")
      .function<&Canvas::ForceUpdateCanvases>("ForceUpdateCanvases");

  // Both enumerations belong to CanvasScaler, whereas RenderMode above is a class of its own.
  enginelua::component<CanvasScaler>()
      .property<&CanvasScaler::uiScaleMode, &CanvasScaler::setUiScaleMode>("uiScaleMode")
      .property<&CanvasScaler::screenMatchMode, &CanvasScaler::setScreenMatchMode>("screenMatchMode")
      .property<&CanvasScaler::referenceResolution, &CanvasScaler::setReferenceResolution>("referenceResolution")
      .property<&CanvasScaler::matchWidthOrHeight, &CanvasScaler::setMatchWidthOrHeight>("matchWidthOrHeight")
      .property<&CanvasScaler::scaleFactor, &CanvasScaler::setScaleFactor>("scaleFactor")
      .property<&CanvasScaler::referencePixelsPerUnit, &CanvasScaler::setReferencePixelsPerUnit>("referencePixelsPerUnit")
      .enumeration("ScaleMode", CanvasScaler::kScaleModeNames)
      .enumeration("ScreenMatchMode", CanvasScaler::kScreenMatchModeNames);

  enginelua::component<CanvasGroup>()
      .property<&CanvasGroup::alpha, &CanvasGroup::setAlpha>("alpha")
      .property<&CanvasGroup::interactable, &CanvasGroup::setInteractable>("interactable")
      .property<&CanvasGroup::blocksRaycasts, &CanvasGroup::setBlocksRaycasts>("blocksRaycasts")
      .property<&CanvasGroup::ignoreParentGroups, &CanvasGroup::setIgnoreParentGroups>("ignoreParentGroups");

  // Scripts see the clip rectangle as canvasRect, although the C++ member is clipRect; a search
  // for one name will not find the other.
  enginelua::component<ui::RectMask2D>().property<&ui::RectMask2D::clipRect>("canvasRect");
}

}  // namespace

void registerUiClasses() {
  // The component classes take their names from the registry.
  ui::registerUiComponents();
  // Has to precede the steps below, which add members to GameObject and Transform.
  enginelua::describeEngineClasses();
  // Colours, rectangles and vectors are described ahead of the components whose properties carry
  // them.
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
