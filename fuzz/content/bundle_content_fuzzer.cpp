// Bundles as content makes them, reaching past the archive reader: the input is a list of entries, each
// a line with its path under the bundle's asset root and then its bytes, the entries apart by kSeparator.
// They are written with the bundle writer; the bundle is opened, every asset loaded, the prefabs made
// under a canvas with an event system, the bundle's scenes loaded, and frames drawn while a finger taps
// and drags across the screen. Any entries load or fail with a reason, never a crash, a hang or
// unbounded memory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/assets/AssetBundle.h"
#include "platform/assets/BundlePrefix.h"
#include "platform/assets/BundleWriter.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"

namespace {

constexpr std::string_view kSeparator = "\n~~entry~~\n";
constexpr std::string_view kRoot = "assets/bundledres/";
// Bounds on one input's work, so each run stays short.
constexpr int kMaxEntries = 16;
constexpr int kMaxLoads = 32;
constexpr int kMaxInstances = 8;
constexpr int kMaxScenes = 2;

// The entries of the input: path line, then bytes.
engine::BundleWriter entriesOf(std::string_view input) {
  engine::BundleWriter writer("fuzzed");
  for (int count = 0; !input.empty() && count < kMaxEntries; ++count) {
    size_t end = input.find(kSeparator);
    std::string_view entry = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + kSeparator.size());
    size_t line = entry.find('\n');
    if (line == std::string_view::npos || line == 0) continue;
    writer.add(std::string(kRoot) + std::string(entry.substr(0, line)), std::string(entry.substr(line + 1)));
  }
  return writer;
}

void touch(engine::TouchPhase phase, glm::vec2 at, engine::testing::World& world) {
  engine::Input::injectTouches({{0, at, {0, 0}, phase, 1}});
  world.step();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    engine::Debug::setConsoleOutput(false);
    ui::registerUiComponents();
    render::Renderer::install();
    return "/tmp/bundle_content_fuzzer." + std::to_string(::getpid());
  }();
  engine::BundleWriter writer = entriesOf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (writer.size() == 0 || !writer.write(path)) return 0;

  engine::testing::World world;
  engine::Screen::setResolution(96, 64);  // small frames: the drawing, not the pixel count, is the point
  auto* canvasObject = engine::GameObject::Create("Canvas");
  canvasObject->AddComponent<ui::Canvas>();
  ui::RectTransform::ensure(canvasObject);
  canvasObject->AddComponent<ui::CanvasScaler>();
  canvasObject->AddComponent<ui::GraphicRaycaster>();
  engine::GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();

  auto bundle = engine::AssetBundle::LoadFromFile(path, engine::BundlePrefix::length(writer.bundleName()));
  if (!bundle) return 0;
  int loads = 0, instances = 0;
  for (const auto& name : bundle->GetAllAssetNames()) {
    if (++loads > kMaxLoads) break;
    auto asset = bundle->LoadAsset(name);
    if (auto* prefab = dynamic_cast<engine::GameObject*>(asset.get()); prefab && instances++ < kMaxInstances)
      engine::GameObject::Instantiate(*prefab, canvasObject->transform());
  }
  world.step();
  int scenes = 0;
  for (const auto& scene : bundle->scenes()) {
    if (scenes++ >= kMaxScenes) break;
    engine::SceneManager::LoadScene(scene.name, engine::LoadSceneMode::Additive);
  }
  touch(engine::TouchPhase::Began, {48, 32}, world);
  touch(engine::TouchPhase::Moved, {70, 20}, world);
  touch(engine::TouchPhase::Ended, {70, 20}, world);
  world.step(2);
  bundle->Unload(true);
  world.step();
  return 0;
}
