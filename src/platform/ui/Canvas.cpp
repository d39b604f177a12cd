/*
 * Lays out root canvases, gathers the graphics of each drawing group in order, and feeds them to
 * the renderer. Enabled canvases enter a shared registry, and ForceUpdateCanvases runs over it in
 * passes: size and lay out the roots, walk each group, then number the groups back to front. The
 * walk leaves each graphic its depth, clip, group alpha and hit-test data. Later, collect
 * refreshes all of this once per drawn frame and emits the graphics with their sort keys.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"

namespace ui {
namespace {

// Shared by all canvases. The weak pointers keep no canvas alive; allCanvases drops the dead ones.
struct Registry {
  std::vector<std::weak_ptr<Canvas>> canvases;
  uint64_t serial = 0;
  // Updating and drawing are tracked apart, so an earlier update in the frame doesn't suppress the
  // refresh before drawing. Starting at -1 makes the first frame count as not yet done.
  int64_t updatedFrame = -1;
  int64_t drawnFrame = -1;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

// Walks one drawing group and hands its graphics their order, clip and group state.
class CanvasUpdate {
 public:
  explicit CanvasUpdate(Canvas& group) : group_(group) {}

  // The walk starts unclipped, at alpha 1 and hittable, so masks and CanvasGroups above an
  // overriding canvas don't reach its group. Only the parent's matrix and rectangle are taken
  // over.
  void run() {
    group_.graphics_.clear();
    engine::Transform* t = group_.transform();
    glm::mat4 parentWorld = t->parent() ? t->parent()->localToWorldMatrix() : glm::mat4(1.0f);
    RectTransform* parentRect = RectTransform::of(t->parent() ? t->parent()->gameObject() : nullptr);
    std::optional<Rect> outer;
    if (parentRect) outer = parentRect->rect();
    walk(t, parentWorld, outer ? &*outer : nullptr, false, Rect{}, 1.0f, true);
  }

 private:
  // Carries the parent's world matrix and rectangle down, so each object costs one step, not a walk
  // back up to the canvas.
  void walk(engine::Transform* t, const glm::mat4& parentWorld, const Rect* parentRect, bool clipped, Rect clip,
            float alpha, bool blocks) {
    engine::GameObject* go = t->gameObject();
    // An inactive object ends the walk for its whole subtree.
    if (!go->activeInHierarchy()) return;
    // A local point is scaled, then rotated, then moved: with scale 2 and position 10, local x 3
    // lands at 16 in the parent.
    glm::mat4 world = parentWorld * glm::translate(glm::mat4(1.0f), t->localPosition()) *
                      glm::mat4_cast(t->localRotation()) * glm::scale(glm::mat4(1.0f), t->localScale());
    RectTransform* rt = RectTransform::of(go);
    Rect own = rt ? rt->rectWithin(parentRect) : Rect{};
    // The group's own canvas must be let through, or an overriding canvas would skip itself. A
    // disabled nested canvas doesn't split off, so its graphics stay in this group.
    if (go != group_.gameObject()) {
      Canvas* nested = go->GetComponent<Canvas>();
      if (nested && nested->enabled() && nested->overrideSorting()) return;  // a group of its own
    }
    // Groups multiply: 0.5 inside 0.5 gives 0.25, while an inner 0.5 that ignores its parents
    // stays 0.5. The state is passed by value, so it reaches this object and its descendants but
    // not its siblings.
    for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      if (g->ignoreParentGroups()) {
        alpha = g->alpha();
        blocks = g->blocksRaycasts();
      } else {
        alpha *= g->alpha();
        blocks = blocks && g->blocksRaycasts();
      }
    }
    for (Graphic* graphic : go->GetComponents<Graphic>()) {
      if (!graphic->enabled()) continue;
      graphic->canvas_ = engine::refOf(&group_);
      // Depth is the index in the list. Parents come before children and siblings go in child
      // order, so a higher depth is drawn later.
      graphic->depth_ = static_cast<int>(group_.graphics_.size());
      graphic->clipped_ = clipped;
      graphic->clipRect_ = clip;
      graphic->groupAlpha_ = alpha;
      graphic->blocksRaycasts_ = blocks;
      place(*graphic, world, rt ? &own : nullptr);
      group_.graphics_.push_back(graphic);
    }
    // Masks are applied after this object's graphics took their clip, so a mask clips only what
    // lies below it. The first one replaces the unset rectangle; further ones intersect, so 0 to
    // 100 and 50 to 150 leave 50 to 100.
    for (RectMask2D* mask : go->GetComponents<RectMask2D>()) {
      if (!mask->enabled()) continue;
      Rect r = mask->clipRect();
      clip = clipped ? clip.intersect(r) : r;
      clipped = true;
    }
    for (int i = 0; i < t->childCount(); ++i)
      walk(t->GetChild(i), world, rt ? &own : nullptr, clipped, clip, alpha, blocks);
  }

  // Stores what turns a world xy point p into the graphic's plane: hitInverse_ * (p - hitOrigin_).
  // With scale 2 and origin (100, 50), the point (110, 50) becomes (5, 0).
  static void place(Graphic& g, const glm::mat4& world, const Rect* rect) {
    glm::mat2 xy{glm::vec2(world[0]), glm::vec2(world[1])};
    float det = glm::determinant(xy);
    // A zero scale or an edge-on turn flattens the matrix, leaving no inverse. The other hit
    // fields then keep their old values, so hitValid_ has to be checked first.
    g.hitValid_ = rect && !rect->empty() && std::isfinite(det) && std::abs(det) > 1e-12f;
    if (!g.hitValid_) return;
    g.hitInverse_ = glm::inverse(xy);
    g.hitOrigin_ = glm::vec2(world[3]);
    g.hitRect_ = *rect;
    // With w 0 only the direction of the local z axis is transformed, not the position. Half a
    // turn about y makes it negative.
    g.facesAway_ = (world * glm::vec4(0, 0, 1, 0)).z < 0;
  }

  Canvas& group_;
};

Canvas::Canvas() = default;

void Canvas::setWorldCamera(engine::Camera* camera) { worldCamera_ = engine::refOf(camera); }

// An unknown name only warns; it is stored all the same, and sortingLayerValue looks it up on each
// call.
void Canvas::setSortingLayerName(std::string name) {
  if (engine::SortingLayers::NameToID(name) < 0) {
    engine::Debug::LogWarning("[Canvas.sortingLayerName] there is no sorting layer {0}; drawn as Default", name);
  }
  sortingLayerName_ = std::move(name);
}

int Canvas::sortingLayerValue() const { return engine::SortingLayers::GetLayerValueFromName(sortingLayerName_); }

void Canvas::setScaleFactor(float factor) {
  // Zero must be refused because updateRoot divides the screen size by this factor.
  if (!(std::isfinite(factor) && factor > 0)) {
    engine::Debug::LogError("[Canvas.scaleFactor] {0} is not a positive finite factor; it stays {1}", factor,
                            scaleFactor_);
    return;
  }
  scaleFactor_ = factor;
}

// Disabled canvases above don't count, and this canvas's own enabled state isn't looked at.
bool Canvas::isRootCanvas() const {
  engine::Transform* t = transform();
  for (engine::Transform* p = t ? t->parent() : nullptr; p; p = p->parent()) {
    Canvas* c = p->gameObject()->GetComponent<Canvas>();
    if (c && c->enabled()) return false;
  }
  return true;
}

// Climbs all the way up, so the outermost enabled canvas wins, or this one when there is none
// above.
Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (engine::Transform* p = transform()->parent(); p; p = p->parent()) {
    Canvas* c = p->gameObject()->GetComponent<Canvas>();
    if (c && c->enabled()) root = c;
  }
  return root;
}

// Unlike rootCanvas, stops at the nearest enabled canvas above that heads a group.
Canvas* Canvas::sortingCanvas() const {
  if (overrideSorting_) return const_cast<Canvas*>(this);
  for (engine::Transform* p = transform()->parent(); p; p = p->parent()) {
    Canvas* c = p->gameObject()->GetComponent<Canvas>();
    if (c && c->enabled() && (c->overrideSorting_ || c->isRootCanvas())) return c;
  }
  return const_cast<Canvas*>(this);
}

// A camera without a RenderTexture target falls through to the screen size.
glm::vec2 Canvas::targetSize() const {
  if (renderMode_ == RenderMode::ScreenSpaceCamera)
    if (engine::Camera* camera = worldCamera())
      if (auto* target = dynamic_cast<const render::RenderTexture*>(camera->targetTexture().get()))
        return {static_cast<float>(target->width()), static_cast<float>(target->height())};
  return {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
}

// The root's mode decides for nested canvases too; their own renderMode is ignored here.
render::DrawSpace Canvas::space() const {
  const Canvas* root = rootCanvas();
  switch (root->renderMode()) {
    case RenderMode::ScreenSpaceCamera:
      return root->worldCamera() ? render::DrawSpace::CameraSpace : render::DrawSpace::ScreenOverlay;
    case RenderMode::WorldSpace: return render::DrawSpace::World;
    case RenderMode::ScreenSpaceOverlay:
    default: return render::DrawSpace::ScreenOverlay;
  }
}

const engine::Camera* Canvas::camera() const { return rootCanvas()->worldCamera(); }
int Canvas::layer() const { return gameObject() ? gameObject()->layer() : 0; }

// A nested canvas without overrideSorting is no draw source, since the group above already holds
// its graphics.
bool Canvas::active() const {
  return !destroyed() && isActiveAndEnabled() && (overrideSorting_ || isRootCanvas());
}

void Canvas::collect(const render::View& view, render::DrawList& out) {
  // What Update and LateUpdate changed after the event system's update is drawn in this frame.
  if (registry().drawnFrame != engine::Time::frameCount()) {
    // The first canvas collected in a frame refreshes every group; the later ones find the frame
    // marked and reuse the result.
    registry().drawnFrame = engine::Time::frameCount();
    ForceUpdateCanvases();
  }
  GraphicDraw draw;
  draw.view = &view;
  draw.screenSpace = rootCanvas()->renderMode() != RenderMode::WorldSpace;
  draw.key.canvas = drawOrder_;
  draw.key.sortingLayer = sortingLayerValue();
  draw.key.orderInLayer = sortingOrder_;
  for (Graphic* g : graphics_) {
    // A graphic may have been destroyed or disabled since the list was built.
    if (g->destroyed() || !g->isActiveAndEnabled()) continue;
    draw.key.hierarchy = static_cast<uint32_t>(g->depth());
    g->populate(draw, out);
  }
}

void Canvas::updateRoot() {
  RectTransform* rt = RectTransform::ensure(gameObject());
  if (renderMode_ != RenderMode::WorldSpace) {
    glm::vec2 screen = targetSize();
    if (auto* scaler = gameObject()->GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
      float factor = scaler->factorFor(screen);
      // An unusable factor leaves the previous one in force.
      if (std::isfinite(factor) && factor > 0) scaleFactor_ = factor;
      referencePixelsPerUnit_ = scaler->referencePixelsPerUnit();
    }
    engine::Transform* t = transform();
    // With both anchors at one point, the size delta is the whole size, whatever the parent's
    // rectangle. A 1920 by 1080 screen at factor 2 gives a 960 by 540 rectangle, scaled by 2 and
    // centred at (960, 540), so its lower left corner sits at the origin.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta(screen / scaleFactor_);
    glm::vec3 parentScale = t->parent() ? t->parent()->lossyScale() : glm::vec3(1.0f);
    t->setRotation(glm::quat(1, 0, 0, 0));
    // Divides out the parent's scale so the canvas ends up at scaleFactor_ in the world: factor 2
    // under a parent of scale 4 gives 0.5. The lower bound avoids a division by zero.
    t->setLocalScale(glm::vec3(scaleFactor_) / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)));
    t->setPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
  }
  // World-space canvases skip the placement above but still need their rectangles laid out.
  rt->applyLayoutTree();
}

void Canvas::collectGroup() { CanvasUpdate(*this).run(); }

std::vector<Canvas*> Canvas::allCanvases() {
  auto& r = registry();
  // Pruning first is what lets the loop below use each locked pointer without a null check.
  std::erase_if(r.canvases, [](const std::weak_ptr<Canvas>& w) {
    auto c = w.lock();
    return !c || c->destroyed();
  });
  std::vector<Canvas*> out;
  for (auto& w : r.canvases) {
    auto c = w.lock();
    if (c->isActiveAndEnabled()) out.push_back(c.get());
  }
  return out;
}

std::vector<Canvas*> Canvas::sortedGroups() {
  std::vector<Canvas*> groups;
  for (Canvas* c : allCanvases())
    if (c->isRootCanvas() || c->overrideSorting()) groups.push_back(c);
  // Tuples compare field by field, and lower keys are drawn first, further back. Overlays come
  // after everything else, then camera depth, sorting layer and order decide; on a tie the canvas
  // enabled later is in front.
  auto key = [](const Canvas* c) {
    const Canvas* root = c->rootCanvas();
    bool overlay = root->renderMode() == RenderMode::ScreenSpaceOverlay;
    float cameraDepth = !overlay && root->worldCamera() ? root->worldCamera()->depth() : 0.0f;
    return std::make_tuple(overlay ? 1 : 0, cameraDepth, c->sortingLayerValue(), c->sortingOrder(),
                           c->enableSerial_);
  };
  std::stable_sort(groups.begin(), groups.end(), [&](Canvas* a, Canvas* b) { return key(a) < key(b); });
  return groups;
}

void Canvas::UpdateCanvasesOnce() {
  if (registry().updatedFrame != engine::Time::frameCount()) ForceUpdateCanvases();
}

void Canvas::ForceUpdateCanvases() {
  registry().updatedFrame = engine::Time::frameCount();
  auto all = allCanvases();
  // All roots are laid out before any group is walked, because the walk reads the rectangles and
  // transforms set here, also for groups nested inside a root.
  for (Canvas* c : all)
    if (c->isRootCanvas()) c->updateRoot();
  for (Canvas* c : all)
    if (c->isRootCanvas() || c->overrideSorting()) c->collectGroup();
  // Once per update, not once per canvas drawn.
  auto groups = sortedGroups();
  for (size_t i = 0; i < groups.size(); ++i) groups[i]->drawOrder_ = static_cast<int32_t>(i);
}

void Canvas::OnEnable() {
  auto& r = registry();
  // Enabling again takes a new, higher serial, which moves the canvas in front of its equals.
  enableSerial_ = ++r.serial;
  auto self = std::static_pointer_cast<Canvas>(shared_from_this());
  // OnDisable leaves the canvas in the registry, so without this check enabling it again would
  // list it twice.
  bool listed = std::any_of(r.canvases.begin(), r.canvases.end(),
                            [&](const std::weak_ptr<Canvas>& w) { return w.lock() == self; });
  if (!listed) r.canvases.push_back(self);
  render::DrawSources::add(this);
}

void Canvas::OnDisable() {
  graphics_.clear();
  render::DrawSources::remove(this);
}

// The copied graphics pointers belong to the original's tree, so they are cleared. The copy gets
// its own serial and registry entry in OnEnable.
std::shared_ptr<engine::Component> Canvas::clone() const {
  auto copy = std::make_shared<Canvas>(*this);
  copy->graphics_.clear();
  copy->enableSerial_ = 0;
  return copy;
}

}  // namespace ui
