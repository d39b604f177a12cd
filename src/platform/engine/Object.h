#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Identifies an object in the slot table: a stale handle (generation moved on) resolves to nothing.
struct ObjectHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;
  friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

// Base of every engine object (scene objects, components, assets). Owned by its container through
// std::shared_ptr; everyone else holds an engine::Ref. Engine objects are created and used on the main
// thread only.
class Object : public std::enable_shared_from_this<Object> {
 public:
  explicit Object(std::string name = {});
  virtual ~Object();
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  int32_t instanceId() const { return instanceId_; }
  bool destroyed() const { return destroyed_; }
  ObjectHandle handle() const { return handle_; }

  // The live object behind a handle, or nullptr once it was destroyed.
  static Object* resolve(ObjectHandle handle);
  static size_t liveCount();

  // Destroys `object` at the end of the current frame (nullptr and already destroyed objects are ignored).
  static void Destroy(Object* object);
  // Destroys `object` at once.
  static void DestroyImmediate(Object* object);
  // Carries out the destroys requested with Destroy, then lets go of the objects destroyed since the last
  // call (DestroyImmediate keeps them in memory until then, so code further up the stack that still runs
  // on them stays safe). The frame loop calls it at the end of every frame.
  static size_t flushPendingDestroys();
  // Forgets pending destroys without carrying them out (engine reset).
  static void clearPendingDestroys();

 protected:
  // A copy is a new object (own instance id and handle) with the same name; clones of components use it.
  Object(const Object& other);

  // Marks the object destroyed at once: every Ref and handle to it reads as none from here on.
  void markDestroyed();
  // What destroying means for this kind of object; scene objects and components run their lifecycle here.
  virtual void destroyImmediately() { markDestroyed(); }

 private:
  std::string name_;
  int32_t instanceId_;
  ObjectHandle handle_;
  bool destroyed_ = false;
};

// Weak reference to an engine object: tests false once the object is destroyed or gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const std::shared_ptr<T>& p) : ptr_(p) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : ptr_(other.weak()) {}

  T* get() const {
    auto p = ptr_.lock();
    return (p && !p->destroyed()) ? p.get() : nullptr;
  }
  std::shared_ptr<T> lock() const {
    auto p = ptr_.lock();
    return (p && !p->destroyed()) ? p : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  const std::weak_ptr<T>& weak() const { return ptr_; }
  void reset() { ptr_.reset(); }

  template <class U>
  friend bool operator==(const Ref& a, const Ref<U>& b) {
    return !a.ptr_.owner_before(b.weak()) && !b.weak().owner_before(a.ptr_);
  }

 private:
  std::weak_ptr<T> ptr_;
};

template <class T>
Ref<T> refOf(T* object) {
  if (!object) return {};
  return Ref<T>(std::static_pointer_cast<T>(object->shared_from_this()));
}

}  // namespace engine
