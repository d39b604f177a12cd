#pragma once

#include <optional>
#include <string>

#include "platform/engine/Color.h"
#include "platform/engine/Object.h"
#include "platform/engine/TaskRunner.h"
#include "platform/ui/GUIStyle.h"
#include "platform/ui/Rect.h"

namespace shell {

// A debugging overlay: a small draggable window drawn by the immediate-mode GUI that shows the measured
// frame rate, tinted green above 24, yellow above 15 and red below. Every frame samples the frame's
// real rate; every `frequency` seconds of game time the mean of the samples is shown (so a game paused by
// a time scale of 0 keeps its last figure). The last one to start is Instance().
class FPSDisplayer : public engine::TaskRunner {
 public:
  static FPSDisplayer* Instance() { return _instance.get(); }

  // The tint of a frame rate (alpha 0.6); NaN is red.
  static engine::Color colorFor(float fps);
  // The rate in fixed-point notation with `decimals` (clamped to 0..10) digits; "NaN" for no samples.
  static std::string format(float fps, int decimals);

  void Start() override;
  void Update() override;
  void OnGUI() override;

  ui::Rect startRect{200, 50, 70, 50};
  bool updateColor = true;
  bool allowDrag = true;
  float frequency = 0.5f;
  int nbDecimal = 0;
  float accum = 0;
  int frames = 0;
  engine::Color color = engine::Color::white();
  std::string sFPS;
  std::optional<ui::GUIStyle> style;  // made on the first GUI pass

 private:
  engine::Task FPS();

  static engine::Ref<FPSDisplayer> _instance;
};

}  // namespace shell
