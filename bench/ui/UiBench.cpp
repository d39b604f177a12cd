// The UI's hot paths at 1000 objects: a raycast through the event system against a plain loop over the
// same rectangles, the per-frame canvas update, and laying out labels through the UI label against the
// text layout called directly; prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/World.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/TextLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/RecordingReporter.h"

namespace {

constexpr int kCount = 1000;

// A 1080x1920 overlay canvas with `kCount` 100x100 images on a grid (every tenth under the probe point).
struct Screen {
  engine::testing::World world;
  engine::GameObject* canvas = nullptr;
  std::vector<ui::Rect> rects;

  Screen() {
    engine::Screen::setResolution(1080, 1920);
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::GraphicRaycaster>();
    engine::GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    for (int i = 0; i < kCount; ++i) {
      auto* go = engine::GameObject::Create("Image" + std::to_string(i));
      go->transform()->SetParent(canvas->transform(), false);
      auto* rt = ui::RectTransform::ensure(go);
      // With both anchors at the corner (0, 0), positions are measured from the canvas origin, so
      // `rects` can hold the same rectangles as centre minus half the size.
      rt->setAnchorMin({0, 0});
      rt->setAnchorMax({0, 0});
      rt->setSizeDelta({100, 100});
      // Every tenth image sits on the probe point. The others form a grid with steps of 33 and 55,
      // less than their size of 100, so neighbours overlap. Six of these also cover (540, 960):
      // columns 14 to 16 (x = 512, 545, 578) in rows 16 and 17 (y = 930, 985). That makes 106
      // rectangles under the point.
      glm::vec2 at = i % 10 == 0 ? glm::vec2(540, 960) : glm::vec2(50 + (i % 30) * 33, 50 + (i / 30) * 55);
      rt->setAnchoredPosition(at);
      go->AddComponent<ui::Image>();
      rects.push_back({at.x - 50, at.y - 50, 100, 100});
    }
    world.step();
  }
};

// Built on first use and shared by the raycast, plain loop and canvas benchmarks, so they all
// measure one scene.
Screen& screen() {
  static Screen s;
  return s;
}

void RaycastAll1000(benchmark::State& state) {
  Screen& s = screen();
  ui::PointerEventData data(ui::EventSystem::current());
  data.position = {540, 960};
  std::vector<ui::RaycastResult> hits;
  // Brings the canvases up to date before timing, so that the first raycast isn't charged for it.
  ui::Canvas::UpdateCanvasesOnce();
  for (auto _ : state) {
    ui::EventSystem::current()->RaycastAll(data, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  // A lower bound: the 100 images centred on the probe point must be hit, and overlapping grid
  // images may add more. A shorter result marks the run as failed instead of passing as a fast
  // one.
  if (hits.size() < kCount / 10) state.SkipWithError("expected a hit for every tenth image");
  (void)s;
}

// The floor: a loop over the same world rectangles, no hierarchy, no ordering.
void PlainRectLoop1000(benchmark::State& state) {
  Screen& s = screen();
  glm::vec2 p{540, 960};
  std::vector<int> hits;
  for (auto _ : state) {
    hits.clear();
    for (int i = 0; i < kCount; ++i)
      if (s.rects[static_cast<size_t>(i)].contains(p)) hits.push_back(i);
    benchmark::DoNotOptimize(hits.data());
  }
}

void CanvasUpdate1000(benchmark::State& state) {
  screen();
  for (auto _ : state) ui::Canvas::ForceUpdateCanvases();
}

struct Labels {
  engine::testing::World world;
  std::vector<ui::Text*> labels;
  // The texts differ in only two digits, so their layout work is similar, yet switching between
  // them gives each label a new value in successive rounds.
  const std::string texts[2] = {"Level 12 <b>Gold</b> 3,400 金币", "Level 13 <b>Gold</b> 3,900 金币"};

  Labels() {
    auto* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    for (int i = 0; i < kCount; ++i) {
      auto* go = engine::GameObject::Create("Label");
      go->transform()->SetParent(canvas->transform(), false);
      ui::RectTransform::ensure(go)->setSizeDelta({300, 40});
      auto* text = go->AddComponent<ui::Text>();
      text->setFontSize(24);
      labels.push_back(text);
    }
    world.step();
    for (const auto& t : texts)  // warm the glyph cache
      for (ui::Text* label : labels) {
        label->setText(t);
        label->layout();
      }
  }
};

void LabelLayout1000(benchmark::State& state) {
  static Labels l;
  int flip = 0;
  for (auto _ : state) {
    flip ^= 1;
    for (ui::Text* label : l.labels) {
      label->setText(l.texts[flip]);
      benchmark::DoNotOptimize(label->layout().glyphs().data());
    }
  }
  if (!ui::Text::defaultFont()) state.SkipWithError("no default font");
}

// The same layouts through the text layout alone.
void TextLayoutDirect1000(benchmark::State& state) {
  // Only the texts are used here, but building the object also runs its warm-up, so this benchmark
  // starts with warm glyphs even when run alone.
  static Labels l;
  render::TextSettings s;
  s.font = ui::Text::defaultFont();
  s.fontSize = 24;
  // The labels' 300x40 rectangle around a centred pivot: it starts at -300 / 2 = -150 and -40 / 2
  // = -20.
  s.box = {-150, -20, 300, 40};
  int flip = 0;
  for (auto _ : state) {
    flip ^= 1;
    for (int i = 0; i < kCount; ++i) {
      auto layout = render::TextLayout::layout(l.texts[flip], s);
      benchmark::DoNotOptimize(layout.glyphs().data());
    }
  }
}

// Each pair that main compares must keep one unit, since the recorded times are divided without
// conversion.
BENCHMARK(RaycastAll1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainRectLoop1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CanvasUpdate1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LabelLayout1000)->Unit(benchmark::kMillisecond);
BENCHMARK(TextLayoutDirect1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  engine::Debug::setConsoleOutput(false);
  benchmark::Initialize(&argc, argv);
  bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark that was filtered out has time 0, so a partial run prints only the ratios with
  // both sides measured.
  double raycast = reporter.Find("RaycastAll1000"), loop = reporter.Find("PlainRectLoop1000");
  double label = reporter.Find("LabelLayout1000"), direct = reporter.Find("TextLayoutDirect1000");
  if (raycast > 0 && loop > 0) std::printf("\nraycast over 1000 graphics / plain rectangle loop: %.2fx\n", raycast / loop);
  if (label > 0 && direct > 0) std::printf("1000 labels through the UI label / text layout alone: %.2fx\n", label / direct);
  benchmark::Shutdown();
  return 0;
}
