/*
 * Carries the enabled state, message dispatch, cloning and destruction shared by components.
 * Changes that matter to a live object go through Lifecycle, while typeName and clone look up the
 * runtime type in ComponentRegistry and so depend on the concrete class being registered.
 */
#include "platform/engine/Component.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Lifecycle.h"
#include "platform/engine/Transform.h"

namespace engine {

Component::Component() = default;

// The owner and the message handlers are not carried over; a copy has to be attached and given
// handlers of its own.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored, so a change made under an inactive object still counts in
  // isActiveAndEnabled once that object becomes active.
  if (destroyed() || !gameObject_ || !gameObject_->activeInHierarchy()) return;
  if (enabled)
    Lifecycle::activate(*this);
  else
    Lifecycle::deactivate(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed() && gameObject_ && gameObject_->activeInHierarchy();
}

std::string_view Component::typeName() const {
  const auto* entry = ComponentRegistry::findByType(std::type_index(typeid(*this)));
  return entry ? std::string_view(entry->name) : std::string_view();
}

void Component::addMessageHandler(std::string method, MessageHandler handler) {
  messageHandlers_[std::move(method)] = std::move(handler);
}

bool Component::handlesMessage(std::string_view method) const {
  return messageHandlers_.find(method) != messageHandlers_.end();
}

bool Component::receiveMessage(std::string_view method, const std::string& argument) {
  auto it = messageHandlers_.find(method);
  if (it == messageHandlers_.end()) return false;
  auto handler = it->second;  // the handler may replace itself while it runs
  handler(argument);
  return true;
}

std::shared_ptr<Component> Component::clone() const {
  const auto* entry = ComponentRegistry::findByType(std::type_index(typeid(*this)));
  // An unregistered type, or one registered without a cloner, yields null, which callers must
  // expect.
  if (!entry || !entry->cloner) return nullptr;
  return entry->cloner(*this);
}

void Component::destroyImmediately() {
  // Lifecycle runs while the component is still attached and before this method marks it
  // destroyed. Removal comes last and nothing touches the component after it, in case the game
  // object held the final reference.
  if (gameObject_) Lifecycle::destroy(*this);
  markDestroyed();
  if (gameObject_) gameObject_->removeComponent(this);
}

}  // namespace engine
