#include "platform/engine/Resources.h"

#include <vector>

#include "platform/engine/CompletableOperation.h"
#include "platform/engine/Debug.h"

namespace engine {
namespace {

template <class F>
struct Registrations {
  std::vector<std::pair<int, F>> entries;

  int add(F f, int id) {
    entries.emplace_back(id, std::move(f));
    return id;
  }
  void remove(int id) {
    std::erase_if(entries, [&](auto& p) { return p.first == id; });
  }
};

struct State {
  Registrations<std::function<void()>> unloaders;
  Registrations<Resources::Keeper> keepers;
  int nextId = 0;
  std::shared_ptr<CompletableOperation> pending;
};

// Runs one registered callback; a failing one is logged and the others still run.
template <class F, class... Args>
void runGuarded(const F& f, const char* what, Args&... args) {
  try {
    f(args...);
  } catch (const std::exception& e) {
    Debug::LogException(fmt::format("[Resources.UnloadUnusedAssets] {0} failed: {1}", what, e.what()));
  }
}

// Never destroyed: an environment released during exit still removes its keeper.
State& state() {
  static auto* s = new State;
  return *s;
}

}  // namespace

AsyncOperationPtr Resources::UnloadUnusedAssets() {
  State& s = state();
  if (!s.pending) s.pending = CompletableOperation::make();
  return s.pending;
}

int Resources::addUnusedAssetUnloader(std::function<void()> unloader) {
  return state().unloaders.add(std::move(unloader), ++state().nextId);
}

void Resources::removeUnusedAssetUnloader(int id) { state().unloaders.remove(id); }

int Resources::addUnusedAssetKeeper(Keeper keeper) {
  return state().keepers.add(std::move(keeper), ++state().nextId);
}

void Resources::removeUnusedAssetKeeper(int id) { state().keepers.remove(id); }

void Resources::update() {
  State& s = state();
  if (!s.pending) return;
  auto operation = std::move(s.pending);
  s.pending.reset();
  std::vector<std::shared_ptr<Object>> keep;
  auto keepers = s.keepers.entries;
  for (auto& [id, keeper] : keepers) runGuarded(keeper, "a keeper", keep);
  auto unloaders = s.unloaders.entries;
  for (auto& [id, unloader] : unloaders) runGuarded(unloader, "an unloader");
  keep.clear();
  operation->finish();
}

// Unloaders are registrations for the life of the process, like component types: a reset keeps them (and
// keepers, which their holders remove themselves).
void Resources::reset() { state().pending.reset(); }

}  // namespace engine
