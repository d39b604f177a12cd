#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
inline constexpr auto kCameraClearFlagsNames = enumNames<CameraClearFlags>({{"Skybox", CameraClearFlags::Skybox},
                                                                            {"SolidColor", CameraClearFlags::SolidColor},
                                                                            {"Depth", CameraClearFlags::Depth},
                                                                            {"Nothing", CameraClearFlags::Nothing}});

class Object;

// A camera's state; the drawing layer (render::Renderer) renders what it sees.
class Camera : public Component {
 public:

  // The camera marked as main when one is enabled and active, else the first enabled, active camera in
  // the loaded scenes (active scene first); nullptr when there is none.
  static Camera* main();
  static std::vector<Camera*> allCameras();

  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& c) { backgroundColor_ = c; }
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void setClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
  // Stands in for the main-camera tag.
  bool isMainCamera() const { return isMain_; }
  void setMainCamera(bool main) { isMain_ = main; }
  float fieldOfView() const { return fieldOfView_; }
  void setFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float depth() const { return depth_; }
  void setDepth(float depth) { depth_ = depth; }
  // Bit n set: objects on layer n are drawn. Everything by default.
  int32_t cullingMask() const { return cullingMask_; }
  void setCullingMask(int32_t mask) { cullingMask_ = mask; }
  // The render target drawn into (a render::RenderTexture); nullptr draws into the screen.
  const std::shared_ptr<Object>& targetTexture() const { return targetTexture_; }
  void setTargetTexture(std::shared_ptr<Object> target) { targetTexture_ = std::move(target); }
  // Half the view's height in world units; 2D views are orthographic.
  float orthographicSize() const { return orthographicSize_; }
  void setOrthographicSize(float size) { orthographicSize_ = size; }

 private:
  Color backgroundColor_{0.19f, 0.30f, 0.47f, 0.0f};
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  bool isMain_ = false;
  float fieldOfView_ = 60.0f;
  float depth_ = 0.0f;
  int32_t cullingMask_ = -1;
  std::shared_ptr<Object> targetTexture_;
  float orthographicSize_ = 5.0f;
};

}  // namespace engine
