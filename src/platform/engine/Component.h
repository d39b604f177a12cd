#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Object.h"

namespace engine {

class CloneMap;
class GameObject;
class Transform;

// Base of everything attached to a scene object. Subclasses override the lifecycle hooks they need; the
// engine calls them on the main thread in this order: Awake (when the component first becomes active in
// the hierarchy), OnEnable, Start (once, before its first Update), Update and LateUpdate every frame while
// enabled and active, OnGUI in the GUI pass, OnDisable, OnDestroy (only after Awake). The application
// events reach every enabled component of an active object.
class Component : public Object {
 public:
  using MessageHandler = std::function<void(const std::string& argument)>;

  Component();
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // The name this component's type was registered under (ComponentRegistry), or "" if none.
  std::string_view typeName() const;

  template <class T>
  T* GetComponent() const;

  // Engine messages (EngineMessages::SendMessage) for `method` reach this handler.
  void addMessageHandler(std::string method, MessageHandler handler);
  bool handlesMessage(std::string_view method) const;
  // Calls the handler for `method`; false when there is none.
  bool receiveMessage(std::string_view method, const std::string& argument);

  // A detached copy of this component's settings for Instantiate. The default uses the cloner of the
  // type's registration (a copy-constructible registered type gets one); nullptr when none is known.
  virtual std::shared_ptr<Component> clone() const;
  // After Instantiate copied a whole tree: points references into the copy.
  virtual void remapReferences(const CloneMap& map) { (void)map; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool focused) { (void)focused; }
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationQuit() {}

 protected:
  // Copies settings (enabled, message handlers are not copied); the copy is unattached and fresh.
  Component(const Component& other);

  void destroyImmediately() override;

 private:
  friend class GameObject;
  friend class Lifecycle;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool onEnableCalled_ = false;
  bool started_ = false;
  bool inStartQueue_ = false;
  bool inActiveList_ = false;
  std::map<std::string, MessageHandler, std::less<>> messageHandlers_;
};

}  // namespace engine

#include "platform/engine/GameObject.h"
