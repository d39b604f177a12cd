/*
 * Drives component hooks from two process-wide lists of weak references: enabled components and
 * those waiting for Start. activate fills both, runStarts empties the queue, and the per-frame
 * passes walk a snapshot of the enabled list. deactivate only clears a flag; the next snapshot
 * removes the entry. Flags on the component record how far it has come, and each is set before its
 * hook runs, so a hook that calls back in here sees the new state.
 */
#include "platform/engine/Lifecycle.h"

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"

namespace engine {
namespace {

struct Lists {
  std::vector<std::weak_ptr<Component>> active;      // OnEnable ran, in that order (stale entries pruned)
  std::vector<std::weak_ptr<Component>> startQueue;  // enabled, Start not yet run
};

Lists& lists() {
  static Lists l;
  return l;
}

std::shared_ptr<Component> lockLive(const std::weak_ptr<Component>& weak) {
  auto c = weak.lock();
  return (c && !c->destroyed()) ? c : nullptr;
}

}  // namespace

void Lifecycle::guarded(Component& component, const char* hookName,
                        const std::function<void(Component&)>& hook) {
  try {
    hook(component);
  } catch (const std::exception& e) {
    std::string_view type = component.typeName();
    const GameObject* go = component.gameObject();
    Debug::LogException(fmt::format("Exception in {0} of {1} on \"{2}\": {3}", hookName,
                                    type.empty() ? "component" : type, go ? go->name() : "", e.what()));
  }
}

void Lifecycle::activate(Component& c) {
  if (c.destroyed()) return;
  if (!c.awoken_) {
    // Set before the call, so an Awake that leads back to activate does not run a second time; an
    // OnEnable done on that inner path is caught by the onEnableCalled_ check below.
    c.awoken_ = true;
    guarded(c, "Awake", [](Component& x) { x.Awake(); });
  }
  // Awake may have disabled, deactivated or destroyed it.
  if (c.destroyed() || !c.enabled_ || c.onEnableCalled_ || !c.gameObject_ || !c.gameObject_->activeInHierarchy())
    return;
  c.onEnableCalled_ = true;
  auto self = std::static_pointer_cast<Component>(c.weak_from_this().lock());
  if (self) {
    // The flag keeps a component from being listed twice, which would run its hooks twice in one
    // pass.
    if (!c.inActiveList_) {
      c.inActiveList_ = true;
      lists().active.push_back(self);
    }
    if (!c.started_ && !c.inStartQueue_) {
      c.inStartQueue_ = true;
      lists().startQueue.push_back(self);
    }
  }
  guarded(c, "OnEnable", [](Component& x) { x.OnEnable(); });
}

void Lifecycle::deactivate(Component& c) {
  if (!c.onEnableCalled_) return;
  c.onEnableCalled_ = false;
  guarded(c, "OnDisable", [](Component& x) { x.OnDisable(); });
}

void Lifecycle::destroy(Component& c) {
  // OnDisable comes before OnDestroy, and a component that never awoke gets no OnDestroy.
  deactivate(c);
  if (c.awoken_) guarded(c, "OnDestroy", [](Component& x) { x.OnDestroy(); });
}

void Lifecycle::runStarts() {
  // Components enabled while this runs start next frame.
  auto queue = std::move(lists().startQueue);
  lists().startQueue.clear();
  for (auto& weak : queue) {
    auto c = lockLive(weak);
    if (!c) continue;
    c->inStartQueue_ = false;
    if (c->started_ || !c->onEnableCalled_) continue;  // disabled before Start: queued again on OnEnable
    // A Start that throws still counts as run: it is not tried again, and the component gets its
    // updates.
    c->started_ = true;
    guarded(*c, "Start", [](Component& x) { x.Start(); });
  }
}

namespace {

// The components to tick this pass; prunes entries that are gone or no longer enabled (re-enabling one
// appends it again, in its new place).
std::vector<std::shared_ptr<Component>> activeSnapshot() {
  std::vector<std::shared_ptr<Component>> out;
  auto& active = lists().active;
  out.reserve(active.size());
  size_t kept = 0;
  for (size_t i = 0; i < active.size(); ++i) {
    auto c = active[i].lock();
    if (!c) continue;
    if (!Lifecycle::isTicking(*c)) {
      Lifecycle::forget(*c);
      continue;
    }
    // Survivors move forward in place, keeping their order. With A, B and C listed and B disabled,
    // C moves to index 1 and the list is cut to two entries.
    active[kept++] = active[i];
    out.push_back(std::move(c));
  }
  active.resize(kept);
  return out;
}

}  // namespace

// The snapshot's shared pointers keep the components in memory for the whole pass. isTicking is
// asked again before each call because an earlier hook in the same pass may have disabled or
// destroyed this one.
void Lifecycle::runUpdates() {
  for (auto& c : activeSnapshot())
    if (c->started_ && isTicking(*c)) guarded(*c, "Update", [](Component& x) { x.Update(); });
}

void Lifecycle::runLateUpdates() {
  for (auto& c : activeSnapshot())
    if (c->started_ && isTicking(*c)) guarded(*c, "LateUpdate", [](Component& x) { x.LateUpdate(); });
}

void Lifecycle::runGUI() {
  for (auto& c : activeSnapshot())
    if (c->started_ && isTicking(*c)) guarded(*c, "OnGUI", [](Component& x) { x.OnGUI(); });
}

// Unlike the per-frame passes this does not ask for started_, so a component can get an
// application event before its Start.
void Lifecycle::forEachActive(const std::function<void(Component&)>& hook) {
  for (auto& c : activeSnapshot())
    if (isTicking(*c)) guarded(*c, "application event", hook);
}

bool Lifecycle::isTicking(const Component& c) { return c.onEnableCalled_ && !c.destroyed(); }

void Lifecycle::forget(Component& c) { c.inActiveList_ = false; }

void Lifecycle::reset() {
  lists().active.clear();
  lists().startQueue.clear();
}

}  // namespace engine
