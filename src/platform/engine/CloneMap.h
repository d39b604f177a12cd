#pragma once

#include <unordered_map>

#include "platform/engine/Object.h"

namespace engine {

// Original -> copy for every scene object and component of one Instantiate, so a cloned component can
// point its references into the copied tree instead of the original.
class CloneMap {
 public:
  void add(const Object* original, Object* copy) { copies_[original] = copy; }

  // The copy of `original`, or `original` itself when it lies outside the cloned tree.
  template <class T>
  T* map(T* original) const {
    auto it = copies_.find(original);
    return it == copies_.end() ? original : static_cast<T*>(it->second);
  }
  template <class T>
  Ref<T> map(const Ref<T>& original) const {
    return refOf(map(original.get()));
  }

 private:
  std::unordered_map<const Object*, Object*> copies_;
};

}  // namespace engine
