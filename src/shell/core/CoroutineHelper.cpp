/*
 * Runs frame tasks on one hidden object that is created on demand and found again through a weak
 * reference. Both Run overloads and Yieldk go through ensureRunner, while the stopping calls use
 * the runner if it exists and do not create one.
 */
#include "shell/core/CoroutineHelper.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/HideFlags.h"

namespace shell {

engine::Ref<CoroutineHelper::CoreCoroutines> CoroutineHelper::_this;

CoroutineHelper::CoreCoroutines* CoroutineHelper::runner() { return _this.get(); }

CoroutineHelper::CoreCoroutines& CoroutineHelper::ensureRunner() {
  if (auto* r = _this.get()) return *r;
  auto* go = engine::GameObject::Create(RunnerObjectName);
  go->setHideFlags(engine::HideFlags::HideAndDontSave);
  engine::GameObject::DontDestroyOnLoad(go);
  auto* r = go->AddComponent<CoreCoroutines>();
  _this = engine::refOf(r);
  return *r;
}

engine::TaskHandle CoroutineHelper::Run(engine::Task task) { return ensureRunner().StartCoroutine(std::move(task)); }

engine::TaskHandle CoroutineHelper::Run(std::shared_ptr<engine::Routine> routine) {
  return ensureRunner().StartCoroutine(std::move(routine));
}

namespace {

engine::Task waitThenCall(engine::Wait y, std::function<void()> f) {
  co_await std::move(y);
  // An empty callback is allowed; the task then just waits.
  if (f) f();
}

}  // namespace

engine::TaskHandle CoroutineHelper::Yieldk(engine::Wait y, std::function<void()> f) {
  // A routine is first started as a task of its own, and its handle becomes the wait, so `f` runs
  // after the routine has ended.
  if (auto* routine = std::get_if<std::shared_ptr<engine::Routine>>(&y)) {
    engine::TaskHandle inner = Run(std::move(*routine));
    return Run(waitThenCall(inner, std::move(f)));
  }
  return Run(waitThenCall(std::move(y), std::move(f)));
}

void CoroutineHelper::StopCoroutine(const engine::TaskHandle& c) {
  if (auto* r = _this.get()) r->StopCoroutine(c);
}

void CoroutineHelper::StopAll() {
  if (auto* r = _this.get()) r->StopAllCoroutines();
}

void CoroutineHelper::Destroy() {
  // Tasks are stopped before the reference is dropped, since StopAll could no longer reach them
  // afterwards.
  if (auto* r = _this.get()) r->StopAllCoroutines();
  _this.reset();
}

}  // namespace shell
