#include "platform/engine/FrameHooks.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "platform/engine/Debug.h"

namespace engine {
namespace {

struct Entry {
  int id;
  FrameHooks::Hook hook;
};

struct Hooks {
  std::vector<Entry> entries;
  int nextId = 1;
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

}  // namespace

int FrameHooks::add(Hook hook) {
  Hooks& h = hooks();
  h.entries.push_back({h.nextId, std::move(hook)});
  return h.nextId++;
}

void FrameHooks::remove(int id) {
  std::erase_if(hooks().entries, [id](const Entry& e) { return e.id == id; });
}

void FrameHooks::runAfterUpdate() {
  // A hook may add or remove hooks: run the ones present when the pass began, if still registered.
  std::vector<int> ids;
  for (const Entry& e : hooks().entries) ids.push_back(e.id);
  for (int id : ids) {
    auto& entries = hooks().entries;
    auto it = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries.end()) continue;
    Hook hook = it->hook;  // a copy: the hook may remove itself
    try {
      hook();
    } catch (const std::exception& e) {
      Debug::LogException(fmt::format("Exception in a frame hook: {0}", e.what()));
    }
  }
}

}  // namespace engine
