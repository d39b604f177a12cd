#pragma once

#include <glm/mat2x2.hpp>
#include <glm/vec2.hpp>

#include <array>

#include <memory>
#include <optional>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/render/DrawList.h"
#include "platform/render/DrawSource.h"
#include "platform/ui/Rect.h"

namespace engine {
class Material;
}

namespace ui {

class Canvas;
class RectTransform;

// How a canvas's world positions land on the target being drawn, and the drawing order of one graphic.
struct GraphicDraw {
  const render::View* view = nullptr;
  // Screen-space canvases lay out in target pixels; world-space ones go through the camera's mapping.
  bool screenSpace = true;
  render::SortKey key;

  glm::vec2 toTarget(glm::vec3 world) const { return screenSpace ? glm::vec2(world) : view->worldToTarget(world); }
  std::optional<Rect> clipToTarget(bool clipped, const Rect& worldClip) const;
};

// Something a canvas draws and the raycaster can hit: a rectangle with a colour and a material. Its drawn
// colour is `color` times the tint that controls cross-fade to (the state colours of a button) times the
// alpha of the canvas groups above it. Where rectangular masks sit above it, it is clipped to the
// overlap of their rectangles, for drawing and for hits alike.
class Graphic : public engine::Component {
 public:
  Graphic() = default;

  engine::Color color() const { return color_; }
  // Non-finite components are refused with an error log.
  void setColor(const engine::Color& color);
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool v) { raycastTarget_ = v; }
  // The material drawn with; the default material (none: plain textured, tinted quads) when unset.
  const std::shared_ptr<engine::Material>& material() const { return material_; }
  void setMaterial(std::shared_ptr<engine::Material> material) { material_ = std::move(material); }
  const std::shared_ptr<engine::Material>& defaultMaterial() const;

  RectTransform* rectTransform() const;
  // The canvas group it was drawn in at the last canvas update (none when it was not).
  Canvas* canvas() const;
  // Back-to-front position among its canvas's graphics; -1 when not drawn at the last update.
  int depth() const { return depth_; }

  // Fades the tint towards `target` over `duration` seconds of game (or unscaled) time; with useAlpha
  // false the tint's alpha stays, with useRGB false its colour.
  void CrossFadeColor(const engine::Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                      bool useRGB = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  engine::Color tint() const { return tint_; }
  // color * tint * canvas group alpha.
  engine::Color drawColor() const;
  // tint * canvas group alpha: what multiplies colours that the graphic's content brings (rich text).
  engine::Color modulation() const;

  // Adds its quads; a plain Graphic draws nothing.
  virtual void populate(const GraphicDraw& draw, render::DrawList& out) { (void)draw, (void)out; }
  // The rectangle's corners in target pixels (bottom-left, top-left, top-right, bottom-right); false
  // when they are not finite (a placement too large to draw), said once while it lasts.
  bool targetCorners(const GraphicDraw& draw, std::array<glm::vec2, 4>& corners) const;

  bool isClipped() const { return clipped_; }
  // The world rectangle it is clipped to (meaningful when isClipped).
  Rect clipRect() const { return clipRect_; }
  bool blocksRaycasts() const { return blocksRaycasts_; }

  // Whether `screenPoint` hits it: inside its rectangle and its clip.
  virtual bool Raycast(glm::vec2 worldPoint) const;
  // The same against its placement at the last canvas update (what the raycaster uses); false for a
  // graphic turned away when `skipReversed`.
  bool hitTest(glm::vec2 worldPoint, bool skipReversed) const;

  void Update() override;
  void OnDisable() override;

 private:
  friend class CanvasUpdate;

  engine::Color color_ = engine::Color::white();
  bool raycastTarget_ = true;
  std::shared_ptr<engine::Material> material_;

  // Set by the canvas update.
  engine::Ref<Canvas> canvas_;
  int depth_ = -1;
  bool clipped_ = false;
  Rect clipRect_;
  float groupAlpha_ = 1;
  bool blocksRaycasts_ = true;
  // Placement at the last canvas update: world xy to local xy, its local rectangle, which way it faces.
  glm::mat2 hitInverse_{1.0f};
  glm::vec2 hitOrigin_{0.0f};
  Rect hitRect_;
  bool hitValid_ = false;
  bool facesAway_ = false;
  mutable bool cornersReported_ = false;

  // Cross-fade state.
  engine::Color tint_ = engine::Color::white();
  engine::Color fadeFrom_ = engine::Color::white();
  engine::Color fadeTo_ = engine::Color::white();
  float fadeDuration_ = 0;
  float fadeElapsed_ = 0;
  bool fadeUnscaled_ = false;
  bool fading_ = false;
};

}  // namespace ui
