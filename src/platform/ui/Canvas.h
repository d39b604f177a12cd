#pragma once

#include <glm/vec2.hpp>

#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"
#include "platform/render/DrawSource.h"
#include "platform/ui/Rect.h"

namespace ui {

class Graphic;
class GraphicRaycaster;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
inline constexpr auto kRenderModeNames = engine::enumNames<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                                                        {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                                                        {"WorldSpace", RenderMode::WorldSpace}});

// The root of a UI tree. A root canvas covers its screen: its rectangle is the screen (or its camera's
// target) divided by the scale factor, placed so that world units are pixels with the origin at the
// lower left. Overlay canvases are drawn over everything; camera canvases are drawn by their camera
// (the screen when none is set). A nested canvas with overrideSorting draws and is hit as a group of its
// own, ordered by its sorting layer and order; without it, it belongs to its parent canvas's group.
class Canvas : public engine::Component, public render::DrawSource {
 public:
  Canvas();

  RenderMode renderMode() const { return renderMode_; }
  void setRenderMode(RenderMode mode) { renderMode_ = mode; }
  engine::Camera* worldCamera() const { return worldCamera_.get(); }
  void setWorldCamera(engine::Camera* camera);
  float planeDistance() const { return planeDistance_; }
  void setPlaneDistance(float d) { planeDistance_ = d; }
  const std::string& sortingLayerName() const { return sortingLayerName_; }
  void setSortingLayerName(std::string name);
  int sortingOrder() const { return sortingOrder_; }
  void setSortingOrder(int order) { sortingOrder_ = order; }
  bool overrideSorting() const { return overrideSorting_; }
  void setOverrideSorting(bool v) { overrideSorting_ = v; }
  // Pixels per canvas unit (a CanvasScaler on the object sets it on every update).
  float scaleFactor() const { return scaleFactor_; }
  void setScaleFactor(float factor);
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void setReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // The canvas whose drawing group this one belongs to: itself when root or overriding, else its parent's.
  Canvas* sortingCanvas() const;
  // The pixel size this root canvas covers (the screen, or its camera's target).
  glm::vec2 targetSize() const;
  // Sorting layer value and order, as the group is drawn.
  int sortingLayerValue() const;

  // This group's graphics in drawing order (back to front), as of the last update. Valid for the frame
  // of that update (a graphic destroyed since reads as destroyed until the frame ends).
  const std::vector<Graphic*>& graphics() const { return graphics_; }

  // Sizes root canvases to their screen, lays out every rectangle and orders the graphics. The event
  // system runs it before it casts, and drawing before it draws.
  static void ForceUpdateCanvases();
  // The same, unless it already ran in this frame.
  static void UpdateCanvasesOnce();
  // The enabled root and overriding canvases, ordered back to front as they are drawn.
  static std::vector<Canvas*> sortedGroups();
  static std::vector<Canvas*> allCanvases();

  // Drawing: each group is a draw source of the frame.
  render::DrawSpace space() const override;
  const engine::Camera* camera() const override;
  int layer() const override;
  bool active() const override;
  void collect(const render::View& view, render::DrawList& out) override;

  void OnEnable() override;
  void OnDisable() override;
  std::shared_ptr<engine::Component> clone() const override;

 private:
  friend class CanvasUpdate;
  void updateRoot();
  void collectGroup();

  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  engine::Ref<engine::Camera> worldCamera_;
  float planeDistance_ = 100;
  std::string sortingLayerName_ = "Default";
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  float scaleFactor_ = 1;
  float referencePixelsPerUnit_ = 100;
  uint64_t enableSerial_ = 0;
  int32_t drawOrder_ = 0;  // its place among the canvases drawn, worked out by ForceUpdateCanvases
  std::vector<Graphic*> graphics_;
};

}  // namespace ui
