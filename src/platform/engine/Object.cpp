#include "platform/engine/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

// Slot table: O(1) resolve and O(1) invalidation. Slots are reused with a new generation, so a handle
// never reaches a later object that happens to get the same slot or address.
struct SlotTable {
  std::vector<Slot> slots{1};  // slot 0 is never used: a zero handle is always stale
  std::vector<uint32_t> freeList;
  size_t live = 0;

  ObjectHandle acquire(Object* object) {
    uint32_t index;
    if (!freeList.empty()) {
      index = freeList.back();
      freeList.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.emplace_back();
    }
    slots[index].object = object;
    ++live;
    return {index, slots[index].generation};
  }

  void release(ObjectHandle handle) {
    if (handle.slot == 0 || handle.slot >= slots.size()) return;
    Slot& s = slots[handle.slot];
    if (s.generation != handle.generation) return;
    s.object = nullptr;
    ++s.generation;
    freeList.push_back(handle.slot);
    --live;
  }
};

SlotTable& table() {
  static SlotTable t;
  return t;
}

int32_t nextInstanceId() {
  static int32_t next = 0;
  return ++next;
}

}  // namespace

Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(nextInstanceId()), handle_(table().acquire(this)) {}

Object::~Object() { table().release(handle_); }

void Object::markDestroyed() {
  if (destroyed_) return;
  destroyed_ = true;
  table().release(handle_);
}

Object* Object::resolve(ObjectHandle handle) {
  auto& t = table();
  if (handle.slot == 0 || handle.slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[handle.slot];
  return s.generation == handle.generation ? s.object : nullptr;
}

size_t Object::liveCount() { return table().live; }

}  // namespace engine
