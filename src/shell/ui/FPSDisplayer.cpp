/*
 * Update adds one rate sample per frame, the FPS coroutine turns the samples into text and a
 * colour and clears them, and OnGUI draws the latest result. The fields accum and frames link the
 * first two; sFPS and color link the last two.
 */
#include "shell/ui/FPSDisplayer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Waits.h"
#include "platform/ui/GUI.h"

namespace shell {

engine::Ref<FPSDisplayer> FPSDisplayer::_instance;

// The limits are strict: exactly 24 is yellow and exactly 15 is red. NaN fails both comparisons
// and ends up red.
engine::Color FPSDisplayer::colorFor(float fps) {
  constexpr float kAlpha = 0.6f;
  if (fps > 24) return {0, 1, 0, kAlpha};
  if (fps > 15) return {1, 0.92157f, 0.01569f, kAlpha};
  return {1, 0, 0, kAlpha};
}

std::string FPSDisplayer::format(float fps, int decimals) {
  if (std::isnan(fps)) return "NaN";
  if (std::isinf(fps)) return fps > 0 ? "Infinity" : "-Infinity";
  // The inner braces take the digit count, so 59.94 with 0 decimals gives "60".
  return fmt::format("{:.{}f}", fps, std::clamp(decimals, 0, 10));
}

void FPSDisplayer::Start() {
  StartCoroutine(FPS());
  _instance = engine::refOf(this);
}

void FPSDisplayer::Update() {
  const double scale = engine::Time::timeScale(), step = engine::Time::deltaTime();
  // The scaled step divided by the scale is the frame's real length.
  accum += (scale == 0 || step == 0) ? 30.0f : static_cast<float>(scale / step);
  ++frames;
}

engine::Task FPSDisplayer::FPS() {
  for (;;) {
    // This averages rates, not times: one frame at 60 and one at 30 show 45.
    const float fps = accum / static_cast<float>(frames);  // 0 / 0 before the first sample: NaN, shown red
    sFPS = format(fps, nbDecimal);
    color = colorFor(fps);
    accum = 0;
    frames = 0;
    // A negative or non-finite frequency becomes a wait of 0.
    co_await engine::WaitForSeconds{std::isfinite(frequency) ? std::max(0.0f, frequency) : 0.0};
  }
}

void FPSDisplayer::OnGUI() {
  if (!style) {
    style = ui::GUI::skin().label;
    style->textColor = engine::Color::white();
    style->alignment = render::TextAnchor::MiddleCenter;
    style->fontSize = 20;
  }
  ui::GUI::setColor(updateColor ? color : engine::Color::white());
  // The returned rectangle is stored so that a dragged window keeps its new place.
  startRect = ui::GUI::Window(
      0, startRect,
      [this](int) {
        ui::GUI::Label({0, 0, startRect.width, startRect.height}, sFPS + " FPS", *style);
        if (allowDrag)
          ui::GUI::DragWindow({0, 0, static_cast<float>(engine::Screen::width()),
                               static_cast<float>(engine::Screen::height())});
      },
      "");
}

}  // namespace shell
