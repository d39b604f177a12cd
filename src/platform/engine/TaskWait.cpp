/*
 * Decides, pass by pass, whether a suspended task may go on. begin records a wait with the frame,
 * phase and game time it started at; poll compares that record with the clock. When the wait came
 * from a routine, poll also steps a stack of routines, innermost at the back, to get the next
 * plain wait to record.
 */
#include "platform/engine/TaskWait.h"

#include "platform/engine/Player.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {

// Game time is a sum of frame steps; a wait of exactly n steps must not miss by a rounding error.
constexpr double kTimeTolerance = 1e-6;

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;  // clang 14 does not deduce aggregate bases by itself

}  // namespace

bool TaskWait::begin(Wait what) {
  routines_.clear();
  if (auto* routine = std::get_if<std::shared_ptr<Routine>>(&what)) {
    if (!*routine) return false;
    routines_.push_back(std::move(*routine));
    return stepRoutines();
  }
  setLeaf(std::move(what));
  return true;
}

void TaskWait::setLeaf(Wait leaf) {
  leaf_ = std::move(leaf);
  frame_ = Time::frameCount();
  phase_ = Player::phase();
  if (auto* seconds = std::get_if<WaitForSeconds>(&leaf_)) until_ = Time::time() + seconds->seconds;
}

// If A yields B, B is pushed and stepped in the same call, and when B ends A moves on in that call
// too, so nesting costs no extra frame.
bool TaskWait::stepRoutines() {
  while (!routines_.empty()) {
    auto routine = routines_.back();
    if (!routine->MoveNext()) {
      routines_.pop_back();  // the outer routine goes on at once
      continue;
    }
    Wait current = routine->Current();
    if (auto* inner = std::get_if<std::shared_ptr<Routine>>(&current)) {
      if (*inner) {
        routines_.push_back(std::move(*inner));
        continue;
      }
      // A null inner routine becomes a one-frame wait, since pushing it would make the next pass
      // of the loop call MoveNext through null.
      current = NextFrame{};
    }
    setLeaf(std::move(current));
    return true;
  }
  return false;
}

bool TaskWait::leafReady(FramePhase phase) const {
  const int64_t now = Time::frameCount();
  const bool update = phase == FramePhase::Update;
  return std::visit(
      Overloaded{
          [&](const NextFrame&) { return update && now > frame_; },
          [&](const WaitForSeconds&) { return update && now > frame_ && Time::time() + kTimeTolerance >= until_; },
          [&](const WaitForEndOfFrame&) {
            // A wait begun in Update can end in its own frame; one begun in another phase needs a
            // later frame, so a loop on it cannot run twice in one.
            return phase == FramePhase::EndOfFrame &&
                   (now > frame_ || (now == frame_ && phase_ == FramePhase::Update));
          },
          [&](const AsyncOperationPtr& op) { return update && (!op || op->isDone()); },
          [&](const TaskHandle& handle) { return update && handle.isDone(); },
          [&](const std::shared_ptr<Routine>&) { return false; },
      },
      leaf_);
}

TaskWait::Poll TaskWait::poll(FramePhase phase) {
  if (!leafReady(phase)) return Poll::Waiting;
  if (routines_.empty()) return Poll::Over;
  return stepRoutines() ? Poll::Stepped : Poll::Over;
}

}  // namespace engine
