// A scroll step of a virtual list (move the window, run the frame the scroll view reports it in) at
// 1,000, 100,000 and 1,000,000 items, which must cost the same at every length, and a Fill of 100,000
// items. Prints min/median/max of the repetitions and the ratio of the longest list's step to the shortest's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Debug.h"
#include "support/RepetitionReporter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiComponents.h"
#include "shell/ui/VirtualList.h"

namespace {

// A 400x800 vertical list on a canvas with one template of 60 units, filled with `count` items.
struct ListScreen {
  engine::testing::World world;
  shell::VirtualList* list = nullptr;

  explicit ListScreen(int count) {
    ui::registerUiComponents();
    engine::Screen::setResolution(400, 800);
    auto* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    ui::RectTransform::ensure(canvas);
    auto* go = engine::GameObject::Create("List");
    go->transform()->SetParent(canvas->transform(), false);
    ui::RectTransform::ensure(go)->setSizeDelta({400, 800});
    go->SetActive(false);
    list = go->AddComponent<shell::VirtualList>();
    list->layoutType = shell::VirtualList::VirtualListLayoutType::Vertical;
    list->spacing = 4;
    auto* row = engine::GameObject::Create("Row");
    row->transform()->SetParent(go->transform(), false);
    ui::RectTransform::ensure(row)->setSizeDelta({380, 60});
    row->AddComponent<ui::Graphic>();
    auto info = std::make_shared<shell::VirtualList::PrefabInfo>();
    info->model = engine::refOf(row);
    list->modelList.push_back(info);
    go->SetActive(true);
    list->Fill(count, false);
    world.step();
  }
};

void ScrollStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ListScreen s(count);
  // Scroll about the list's middle, where a binary search or a walk from the start would cost the most.
  const float middle = s.list->totalSize() / 2;
  float offset = 0;
  for (auto _ : state) {
    offset = offset > 20000 ? 0 : offset + 37;
    s.list->MoveToPos(middle + offset);
    s.world.step();
  }
  if (s.list->activeEnd() - s.list->activeStart() > 20) state.SkipWithError("the window holds too many items");
}

void Fill100000(benchmark::State& state) {
  ListScreen s(10);
  for (auto _ : state) s.list->Fill(100000, false);
}

BENCHMARK(ScrollStep)->Arg(1000)->Arg(100000)->Arg(1000000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fill100000)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  engine::Debug::setConsoleOutput(false);
  bench::RepetitionReporter reporter;
  bench::runRepeated(argc, argv, reporter, "us (Fill: ms)");
  const double small = reporter.median("ScrollStep/1000"), large = reporter.median("ScrollStep/1000000");
  if (small > 0 && large > 0) std::printf("scroll step, 1,000,000 items / 1,000 items: %.2fx (goal at most 1.5x)\n", large / small);
  benchmark::Shutdown();
  return 0;
}
