/*
 * Keeps a shared list of the enabled raycasters as weak pointers, so being listed does not keep
 * one alive. OnEnable adds, OnDisable removes, and all() drops stale entries before it hands out
 * raw pointers.
 */
#include "platform/ui/BaseRaycaster.h"

#include <algorithm>
#include <memory>

namespace ui {
namespace {

std::vector<std::weak_ptr<BaseRaycaster>>& registry() {
  static std::vector<std::weak_ptr<BaseRaycaster>> all;
  return all;
}

}  // namespace

// The returned pointers own nothing, so they should not be kept beyond the current use.
std::vector<BaseRaycaster*> BaseRaycaster::all() {
  auto& r = registry();
  std::erase_if(r, [](const std::weak_ptr<BaseRaycaster>& w) {
    auto p = w.lock();
    return !p || p->destroyed() || !p->isActiveAndEnabled();
  });
  std::vector<BaseRaycaster*> out;
  for (auto& w : r) out.push_back(w.lock().get());
  return out;
}

void BaseRaycaster::OnEnable() {
  auto self = std::static_pointer_cast<BaseRaycaster>(shared_from_this());
  auto& r = registry();
  // Enabling twice must not list a raycaster twice, or its hits would be reported twice.
  if (std::none_of(r.begin(), r.end(), [&](const std::weak_ptr<BaseRaycaster>& w) { return w.lock() == self; }))
    r.push_back(self);
}

void BaseRaycaster::OnDisable() {
  auto& r = registry();
  std::erase_if(r, [this](const std::weak_ptr<BaseRaycaster>& w) {
    auto p = w.lock();
    return !p || p.get() == this;
  });
}

}  // namespace ui
