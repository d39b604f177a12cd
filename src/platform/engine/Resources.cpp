#include "platform/engine/Resources.h"

#include <vector>

#include "platform/engine/CompletableOperation.h"
#include "platform/engine/Debug.h"

namespace engine {
namespace {

struct State {
  std::vector<std::pair<int, std::function<void()>>> unloaders;
  int nextId = 0;
  std::shared_ptr<CompletableOperation> pending;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

AsyncOperationPtr Resources::UnloadUnusedAssets() {
  State& s = state();
  if (!s.pending) s.pending = CompletableOperation::make();
  return s.pending;
}

int Resources::addUnusedAssetUnloader(std::function<void()> unloader) {
  int id = ++state().nextId;
  state().unloaders.emplace_back(id, std::move(unloader));
  return id;
}

void Resources::removeUnusedAssetUnloader(int id) {
  auto& list = state().unloaders;
  std::erase_if(list, [&](auto& p) { return p.first == id; });
}

void Resources::update() {
  State& s = state();
  if (!s.pending) return;
  auto operation = std::move(s.pending);
  s.pending.reset();
  auto unloaders = s.unloaders;
  for (auto& [id, unloader] : unloaders) {
    try {
      unloader();
    } catch (const std::exception& e) {
      Debug::LogException(fmt::format("[Resources.UnloadUnusedAssets] an unloader failed: {0}", e.what()));
    }
  }
  operation->finish();
}

// Unloaders are registrations for the life of the process, like component types: a reset keeps them.
void Resources::reset() { state().pending.reset(); }

}  // namespace engine
