#include "platform/engine/LocalWork.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/engine/MainThread.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {

struct Entry {
  LocalWork::Ticket ticket;
  int64_t dueFrame;
  std::optional<LocalWork::Completion> completion;  // set by finish
};

struct State {
  std::mutex mutex;
  std::condition_variable finished;
  std::deque<Entry> entries;  // fixed-step work not delivered yet, in the order it was queued
  LocalWork::Ticket next = 1;
  LocalWork::Ticket firstValid = 1;  // tickets below it were cleared
};

State& state() {
  static auto* s = new State;  // background threads may finish work while the process exits
  return *s;
}

Entry* find(State& s, LocalWork::Ticket ticket) {
  for (Entry& e : s.entries)
    if (e.ticket == ticket) return &e;
  return nullptr;
}

}  // namespace

LocalWork::Ticket LocalWork::begin() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  const Ticket ticket = s.next++;
  if (Time::fixedStep() > 0) s.entries.push_back({ticket, Time::frameCount() + 1, std::nullopt});
  return ticket;
}

void LocalWork::finish(Ticket ticket, Completion completion) {
  State& s = state();
  {
    std::lock_guard lock(s.mutex);
    if (ticket < s.firstValid) return;
    if (Entry* e = find(s, ticket)) {
      e->completion = std::move(completion);
      s.finished.notify_all();
      return;
    }
  }
  // Real time: the next frame's drain runs it, like any other background result.
  if (completion) MainThread::post(std::move(completion));
}

void LocalWork::deliver() {
  State& s = state();
  const int64_t now = Time::frameCount();
  for (;;) {
    Completion completion;
    {
      std::unique_lock lock(s.mutex);
      if (s.entries.empty() || s.entries.front().dueFrame > now) return;
      const Ticket ticket = s.entries.front().ticket;
      s.finished.wait(lock, [&] {
        const Entry* e = find(s, ticket);
        return !e || e->completion.has_value();
      });
      if (s.entries.empty() || s.entries.front().ticket != ticket) continue;  // cleared meanwhile
      completion = std::move(*s.entries.front().completion);
      s.entries.pop_front();
    }
    if (completion) completion();  // may queue more work, due in a later frame
  }
}

size_t LocalWork::pending() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.entries.size();
}

void LocalWork::clear() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.entries.clear();
  s.firstValid = s.next;
  s.finished.notify_all();
}

}  // namespace engine
