/*
 * Gives Lua scripts the tween library by wrapping its C++ calls in small free functions and
 * registering those with luavm::Class. The wrappers turn optional arguments into defaults, plain
 * numbers into enum values, and tween references into shared handles. The setters return the tween
 * they were called on, so a script can chain them, and the sequence calls return the sequence
 * itself.
 */
#include "platform/tween/lua_tween.h"

#include <optional>
#include <string>

#include "platform/engine/Debug.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Function.h"
#include "platform/luavm/Vectors.h"
#include "platform/tween/Tweens.h"

namespace tween {
namespace {

using Handle = std::shared_ptr<Tween>;

// The tween must already be owned by a shared_ptr. The new handle shares that ownership, so the
// object lives while a script holds it, even after the library drops it.
Handle self(Tween& t) { return t.shared_from_this(); }

// The range is checked before the cast, with InOutBounce taken as the highest curve number. A bad
// number is logged and the tween returned with its curve unchanged, so the chain goes on.
Handle setEase(Tween& t, int ease) {
  if (ease < 0 || ease > static_cast<int>(Ease::InOutBounce)) {
    engine::Debug::LogError("[Tween.SetEase] {0} is not an easing curve", ease);
    return self(t);
  }
  return self(t.SetEase(static_cast<Ease>(ease)));
}
Handle setEaseNamed(Tween& t, const std::string& name) {
  auto ease = easeNamed(name);
  if (!ease) {
    engine::Debug::LogError("[Tween.SetEase] \"{0}\" is not an easing curve", name);
    return self(t);
  }
  return self(t.SetEase(*ease));
}
// Only type 1 means Yoyo; a missing type or any other number means Restart.
Handle setLoops(Tween& t, int loops, std::optional<int> type) {
  return self(t.SetLoops(loops, type.value_or(0) == 1 ? LoopType::Yoyo : LoopType::Restart));
}
Handle setDelay(Tween& t, double seconds) { return self(t.SetDelay(seconds)); }
Handle setUnscaledTime(Tween& t, bool unscaled) { return self(t.SetUnscaledTime(unscaled)); }
// An empty Lua function becomes an empty std::function. Wrapped in the lambda it would look like a
// real callback and be called.
Handle onComplete(Tween& t, luavm::Function<void()> f) {
  return self(t.OnComplete(f ? std::function<void()>([f] { f(); }) : std::function<void()>()));
}
void kill(Tween& t, std::optional<bool> complete) { t.Kill(complete.value_or(false)); }
bool active(const Tween& t) { return t.active(); }
double duration(const Tween& t) { return t.duration(); }

// shared_from_this() yields a Tween pointer; the static cast back is valid because s is known to
// be a Sequence.
std::shared_ptr<Sequence> sequenceOf(Sequence& s) { return std::static_pointer_cast<Sequence>(s.shared_from_this()); }
std::shared_ptr<Sequence> append(Sequence& s, const Handle& t) { return sequenceOf(s.Append(t)); }
std::shared_ptr<Sequence> join(Sequence& s, const Handle& t) { return sequenceOf(s.Join(t)); }
std::shared_ptr<Sequence> insert(Sequence& s, double at, const Handle& t) { return sequenceOf(s.Insert(at, t)); }
std::shared_ptr<Sequence> appendInterval(Sequence& s, double seconds) { return sequenceOf(s.AppendInterval(seconds)); }

// The two Scale overloads need wrappers with different names, since the address of an overloaded
// function can't be deduced as a template argument.
Handle scale(engine::Transform* t, float to, double duration) { return Tweens::Scale(t, to, duration); }
Handle scaleTo(engine::Transform* t, const glm::vec3& to, double duration) { return Tweens::Scale(t, to, duration); }
// Only mode 1 selects FastBeyond360. A script that turns from 0 to 720 degrees must pass it, as
// the default Fast turns each axis at most 180.
Handle rotate(engine::Transform* t, const glm::vec3& to, double duration, std::optional<int> mode) {
  return Tweens::Rotate(t, to, duration, mode.value_or(0) == 1 ? RotateMode::FastBeyond360 : RotateMode::Fast);
}
Handle localRotate(engine::Transform* t, const glm::vec3& to, double duration, std::optional<int> mode) {
  return Tweens::LocalRotate(t, to, duration, mode.value_or(0) == 1 ? RotateMode::FastBeyond360 : RotateMode::Fast);
}
std::shared_ptr<Sequence> newSequence() { return Tweens::NewSequence(); }
int killTarget(engine::Object* target, std::optional<bool> complete) {
  return Tweens::Kill(target, complete.value_or(false));
}
int killAll(std::optional<bool> complete) { return Tweens::KillAll(complete.value_or(false)); }

}  // namespace

void registerTweenClasses() {
  luavm::describeVectors();
  // SetEase is registered twice under one name, once for a curve number and once for a curve name.
  luavm::Class<Tween>("Tween")
      .method<&setEase>("SetEase")
      .method<&setEaseNamed>("SetEase")
      .method<&setLoops>("SetLoops")
      .method<&setDelay>("SetDelay")
      .method<&setUnscaledTime>("SetUnscaledTime")
      .method<&onComplete>("OnComplete")
      .method<&kill>("Kill")
      .method<&Tween::Complete>("Complete")
      .property<&active>("active")
      .property<&duration>("duration");
  // Adds nothing of its own: the chainable calls come from the Tween base.
  luavm::Class<Tweener>("Tweener").base<Tween>();
  luavm::Class<Sequence>("Sequence")
      .base<Tween>()
      .method<&append>("Append")
      .method<&join>("Join")
      .method<&insert>("Insert")
      .method<&appendInterval>("AppendInterval");

  luavm::Class<Tweens>("Tweens")
      .function<&scale>("Scale")
      .function<&scaleTo>("Scale")
      .function<&rotate>("Rotate")
      .function<&localRotate>("LocalRotate")
      .function<&newSequence>("NewSequence")
      .function<&killTarget>("Kill")
      .function<&killAll>("KillAll")
      .enumeration("Ease", kEaseNames)
      .enumeration("LoopType", kLoopTypeNames)
      .enumeration("RotateMode", kRotateModeNames);
}

}  // namespace tween
