#include "platform/engine/Object.h"

#include <memory>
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

// Never destroyed: objects held by other process-wide state are released during exit, in no fixed
// order relative to this table.
SlotTable& table() {
  static auto* t = new SlotTable;
  return *t;
}

int32_t nextInstanceId() {
  static int32_t next = 0;
  return ++next;
}

}  // namespace

Object::Object(std::string name)
    : name_(std::move(name)), instanceId_(nextInstanceId()), handle_(table().acquire(this)) {}

Object::Object(const Object& other)
    : std::enable_shared_from_this<Object>(), name_(other.name_), instanceId_(nextInstanceId()),
      handle_(table().acquire(this)) {}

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

namespace {

std::vector<std::weak_ptr<Object>>& pendingDestroys() {
  static std::vector<std::weak_ptr<Object>> pending;
  return pending;
}

std::vector<std::shared_ptr<Object>>& destroyedThisFrame() {
  static std::vector<std::shared_ptr<Object>> destroyed;
  return destroyed;
}

}  // namespace

void Object::Destroy(Object* object) {
  if (!object || object->destroyed()) return;
  pendingDestroys().push_back(object->weak_from_this());
}

void Object::DestroyImmediate(Object* object) {
  if (!object || object->destroyed()) return;
  // Keeps the object alive until its lifecycle has run, even when its owner lets go of it meanwhile.
  auto keep = object->weak_from_this().lock();
  object->destroyImmediately();
  if (keep) destroyedThisFrame().push_back(std::move(keep));
}

size_t Object::flushPendingDestroys() {
  size_t count = 0;
  // Destroying may request further destroys (OnDestroy of one object destroying another): run them too.
  while (!pendingDestroys().empty()) {
    auto batch = std::move(pendingDestroys());
    pendingDestroys().clear();
    for (auto& weak : batch) {
      if (auto object = weak.lock(); object && !object->destroyed()) {
        DestroyImmediate(object.get());
        ++count;
      }
    }
  }
  // Freeing can run destructors that destroy more objects: keep releasing until nothing is left.
  while (!destroyedThisFrame().empty()) {
    auto released = std::move(destroyedThisFrame());
    destroyedThisFrame().clear();
  }
  return count;
}

void Object::clearPendingDestroys() {
  pendingDestroys().clear();
  while (!destroyedThisFrame().empty()) {
    auto released = std::move(destroyedThisFrame());
    destroyedThisFrame().clear();
  }
}

}  // namespace engine
