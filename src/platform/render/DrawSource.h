#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/render/DrawList.h"

namespace engine {
class Camera;
}

namespace render {

// Where a draw source's quads go.
enum class DrawSpace : uint8_t {
  // Over the whole screen, after every camera has drawn (a screen-space overlay canvas).
  ScreenOverlay,
  // With one camera (`DrawSource::camera()`), into its target, whatever that camera's culling mask.
  CameraSpace,
  // With every camera whose culling mask holds the source's layer (world-space canvases, sprites).
  World,
};

// The target a source is drawing into and how world positions land on it.
struct View {
  int width = 0;    // target pixels
  int height = 0;
  const engine::Camera* camera = nullptr;  // nullptr for the screen overlay
  // An orthographic camera's mapping: target pixel = (world - centre) * pixelsPerUnit + size / 2.
  glm::vec2 centre{0.0f};
  float pixelsPerUnit = 1.0f;

  glm::vec2 worldToTarget(glm::vec3 world) const;
};

// Something that hands quads to the frame: a canvas, a sprite renderer, a particle system, the GUI
// pass. The drawing layer knows none of them; they register here. Main thread only.
class DrawSource {
 public:
  virtual ~DrawSource();
  virtual DrawSpace space() const = 0;
  // The camera of a CameraSpace source (nullptr: drawn as a ScreenOverlay).
  virtual const engine::Camera* camera() const { return nullptr; }
  // The engine layer (0 to 31) that cameras' culling masks test for World sources.
  virtual int layer() const { return 0; }
  // Whether it draws this frame (an inactive canvas does not).
  virtual bool active() const { return true; }
  // Adds this source's quads for `view`, with their sort keys.
  virtual void collect(const View& view, DrawList& out) = 0;
};

class DrawSources {
 public:
  // Registering twice is a no-op; a source must unregister before it is destroyed (DrawSource's
  // destructor does it).
  static void add(DrawSource* source);
  static void remove(DrawSource* source);
  // The sources that `camera` draws (nullptr: the screen overlay), in registration order.
  static std::vector<DrawSource*> visibleTo(const engine::Camera* camera);
};

}  // namespace render
