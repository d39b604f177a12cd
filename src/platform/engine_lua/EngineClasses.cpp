/*
 * Makes the engine's types usable from Lua. Thin free functions adapt engine calls to plain
 * signatures, and describeEngineClasses passes their addresses as template arguments to
 * luavm::Class chains that attach the names scripts use. A binding thus has two halves: the
 * function's signature settles which values go in and out, and the chain settles the name and
 * whether it is a method, a property or a static function. The functions keep no state of their
 * own; they pass calls straight on to the engine.
 */
#include "platform/engine_lua/EngineClasses.h"

#include "platform/engine/Application.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TaskHandle.h"
#include "platform/engine/Waits.h"
#include "platform/engine_lua/ComponentClass.h"
#include "platform/luavm/Class.h"
#include "platform/luavm/Vectors.h"

namespace enginelua {
namespace {

using engine::Application;
using engine::Component;
using engine::GameObject;
using engine::Transform;

// Free functions where the engine's own signature does not suit Lua (overload sets, string views).
GameObject* findObject(const std::string& nameOrPath) { return GameObject::Find(nameOrPath); }
// An absent name becomes "GameObject". An empty string counts as a name and is passed on
// unchanged, because value_or only replaces a missing value.
GameObject* newObject(const std::optional<std::string>& name) { return GameObject::Create(name.value_or("GameObject")); }
Component* componentByType(const GameObject& go, const std::string& typeName) { return go.GetComponent(typeName); }
Transform* objectTransform(const GameObject& go) { return go.transform(); }
void setActive(GameObject& go, bool active) { go.SetActive(active); }
bool activeSelf(const GameObject& go) { return go.activeSelf(); }
bool activeInHierarchy(const GameObject& go) { return go.activeInHierarchy(); }
// Takes the base type engine::Object, so one getter and setter pair, registered on Object, covers
// the classes that name Object as their base.
const std::string& objectName(const engine::Object& o) { return o.name(); }
void setObjectName(engine::Object& o, const std::string& name) { o.setName(name); }
// A null object is skipped, so the engine's Destroy is not called with null from here.
void destroyObject(engine::Object* o) {
  if (o) engine::Object::Destroy(o);
}
void destroyObjectImmediate(engine::Object* o) {
  if (o) engine::Object::DestroyImmediate(o);
}

// Instantiate needs one wrapper for each argument count: a template argument must name a single
// function, and a function pointer carries no default arguments. All three are registered under
// the same Lua name.
GameObject* instantiate(const GameObject& original) { return GameObject::Instantiate(original); }
GameObject* instantiateUnder(const GameObject& original, Transform* parent) {
  return GameObject::Instantiate(original, parent);
}
GameObject* instantiateUnderKeeping(const GameObject& original, Transform* parent, bool worldPositionStays) {
  return GameObject::Instantiate(original, parent, worldPositionStays);
}

GameObject* componentObject(const Component& c) { return c.gameObject(); }
Transform* componentTransform(const Component& c) { return c.transform(); }
bool componentEnabled(const Component& c) { return c.enabled(); }
void setComponentEnabled(Component& c, bool on) { c.setEnabled(on); }

Transform* transformParent(const Transform& t) { return t.parent(); }
// Assigning the parent property has no room for a flag, so it passes true for worldPositionStays,
// just as the SetParent form without the flag does. A script that wants false must call SetParent
// with the flag.
void setTransformParent(Transform& t, Transform* parent) { t.SetParent(parent, true); }
void setParent(Transform& t, Transform* parent, bool worldPositionStays) { t.SetParent(parent, worldPositionStays); }
void setParentKeepWorld(Transform& t, Transform* parent) { t.SetParent(parent, true); }
Transform* findChild(const Transform& t, const std::string& path) { return t.Find(path); }
int childCount(const Transform& t) { return t.childCount(); }
// The index reaches GetChild exactly as Lua gave it: no shift from Lua's habit of counting from
// one, and no range check at this level.
Transform* child(const Transform& t, int index) { return t.GetChild(index); }
// Vectors come back by value, here and in the getters below. Changing a component of the returned
// vector leaves the transform alone; a script has to assign a whole vector to the property to
// move, scale or turn it.
glm::vec3 position(const Transform& t) { return t.position(); }
void setPosition(Transform& t, const glm::vec3& p) { t.setPosition(p); }
glm::vec3 localPosition(const Transform& t) { return t.localPosition(); }
void setLocalPosition(Transform& t, const glm::vec3& p) { t.setLocalPosition(p); }
glm::vec3 localScale(const Transform& t) { return t.localScale(); }
void setLocalScale(Transform& t, const glm::vec3& s) { t.setLocalScale(s); }
glm::vec3 localEulerAngles(const Transform& t) { return t.localEulerAngles(); }
void setLocalEulerAngles(Transform& t, const glm::vec3& d) { t.setLocalEulerAngles(d); }

// Lua's messages are written as they stand: they are not format strings.
void log(const std::string& m) { engine::Debug::Log(std::string_view(m)); }
void logWarning(const std::string& m) { engine::Debug::LogWarning(std::string_view(m)); }
void logError(const std::string& m) { engine::Debug::LogError(std::string_view(m)); }
void logException(const std::string& m) { engine::Debug::LogException(std::string_view(m)); }

// The braces reject a narrowing conversion at compile time, so the parameter type has to stay in
// step with the type of the seconds field.
std::shared_ptr<engine::WaitForSeconds> waitForSeconds(double seconds) {
  return std::make_shared<engine::WaitForSeconds>(engine::WaitForSeconds{seconds});
}
// Exposes a plain data member through a function, since the chain below takes a getter. No setter
// goes with it, so the duration is fixed once the wait is made.
double waitSeconds(const engine::WaitForSeconds& w) { return w.seconds; }

bool taskDone(const engine::TaskHandle& h) { return h.isDone(); }
bool operationDone(const engine::AsyncOperation& op) { return op.isDone(); }
float operationProgress(const engine::AsyncOperation& op) { return op.progress(); }

// Hands Lua a plain integer instead of the C++ enum, as reachability does. Scripts compare it with
// the RuntimePlatform names registered on Application below, so that table and the enum must agree
// on their numbers.
int platform() { return static_cast<int>(Application::platform()); }
int reachability() { return static_cast<int>(Application::internetReachability()); }
const std::string& persistentDataPath() { return Application::persistentDataPath(); }
const std::string& streamingAssetsPath() { return Application::streamingAssetsPath(); }
const std::string& version() { return Application::version(); }
void quit() { Application::Quit(); }

}  // namespace

// Works through the types one chain at a time, with Object ahead of GameObject and Component,
// which name it as their base. A new wrapper above has no effect in Lua until it is added to a
// chain here.
void describeEngineClasses() {
  // Vectors come ahead of the classes whose properties take and return glm::vec3, such as
  // Transform's position.
  luavm::describeVectors();

  // Object has neither a factory nor a constructor here; scripts get objects through GameObject or
  // from engine calls.
  luavm::Class<engine::Object>("Object")
      .property<&objectName, &setObjectName>("name")
      .function<&instantiate>("Instantiate")
      .function<&instantiateUnder>("Instantiate")
      .function<&instantiateUnderKeeping>("Instantiate")
      .function<&destroyObject>("Destroy")
      .function<&destroyObjectImmediate>("DestroyImmediate");

  // Instantiate, Destroy and DestroyImmediate are registered here as well as on Object, so an
  // added or changed form has to go into both chains. The factory is newObject, whose name
  // argument is optional.
  luavm::Class<GameObject>("GameObject")
      .base<engine::Object>()
      .factory<&newObject>()
      .function<&findObject>("Find")
      .function<&instantiate>("Instantiate")
      .function<&instantiateUnder>("Instantiate")
      .function<&instantiateUnderKeeping>("Instantiate")
      .function<&destroyObject>("Destroy")
      .function<&destroyObjectImmediate>("DestroyImmediate")
      .method<&setActive>("SetActive")
      .method<&componentByType>("GetComponent")
      .property<&activeSelf>("activeSelf")
      .property<&activeInHierarchy>("activeInHierarchy")
      .property<&objectTransform>("transform");

  // Of the three properties only enabled has a setter; gameObject and transform can be read but
  // not assigned.
  luavm::Class<Component>("Component")
      .base<engine::Object>()
      .property<&componentObject>("gameObject")
      .property<&componentTransform>("transform")
      .property<&componentEnabled, &setComponentEnabled>("enabled")
      .method<&componentByType>("GetComponent");

  // The two SetParent entries share one name and differ in their arguments: parent with a flag, or
  // parent alone.
  component<Transform>()
      .property<&transformParent, &setTransformParent>("parent")
      .method<&setParent>("SetParent")
      .method<&setParentKeepWorld>("SetParent")
      .method<&findChild>("Find")
      .method<&child>("GetChild")
      .property<&childCount>("childCount")
      .property<&position, &setPosition>("position")
      .property<&localPosition, &setLocalPosition>("localPosition")
      .property<&localScale, &setLocalScale>("localScale")
      .property<&localEulerAngles, &setLocalEulerAngles>("localEulerAngles");

  // Registers the camera type without adding members of its own, so scripts can refer to it as a
  // component type.
  component<engine::Camera>();

  // These accessors are bound directly, with no wrapper, because their addresses already fit the
  // chain. Only timeScale can be written.
  luavm::Class<engine::Time>("Time")
      .staticProperty<&engine::Time::time>("time")
      .staticProperty<&engine::Time::deltaTime>("deltaTime")
      .staticProperty<&engine::Time::unscaledTime>("unscaledTime")
      .staticProperty<&engine::Time::unscaledDeltaTime>("unscaledDeltaTime")
      .staticProperty<&engine::Time::realtimeSinceStartup>("realtimeSinceStartup")
      .staticProperty<&engine::Time::frameCount>("frameCount")
      .staticProperty<&engine::Time::timeScale, &engine::Time::setTimeScale>("timeScale");

  luavm::Class<engine::Screen>("Screen")
      .staticProperty<&engine::Screen::width>("width")
      .staticProperty<&engine::Screen::height>("height")
      .staticProperty<&engine::Screen::dpi>("dpi")
      .staticProperty<&engine::Screen::sleepTimeout, &engine::Screen::setSleepTimeout>("sleepTimeout");

  luavm::Class<engine::Debug>("Debug")
      .function<&log>("Log")
      .function<&logWarning>("LogWarning")
      .function<&logError>("LogError")
      .function<&logException>("LogException");

  // Built through a factory because the duration has to be passed in; WaitForEndOfFrame carries no
  // data and uses the empty constructor.
  luavm::Class<engine::WaitForSeconds>("WaitForSeconds")
      .factory<&waitForSeconds>()
      .property<&waitSeconds>("seconds");

  luavm::Class<engine::WaitForEndOfFrame>("WaitForEndOfFrame").constructor<>();

  // Lua knows a task handle under the name Coroutine. It has no factory here, so a script receives
  // one from the host and polls isDone.
  luavm::Class<engine::TaskHandle>("Coroutine").property<&taskDone>("isDone");

  luavm::Class<engine::AsyncOperation>("AsyncOperation")
      .property<&operationDone>("isDone")
      .property<&operationProgress>("progress");

  // Values are read through static properties, of which only targetFrameRate can be set. The two
  // enumerations at the end supply the names for the integers that platform and
  // internetReachability return.
  luavm::Class<Application>("Application")
      .staticProperty<&platform>("platform")
      .staticProperty<&reachability>("internetReachability")
      .staticProperty<&persistentDataPath>("persistentDataPath")
      .staticProperty<&streamingAssetsPath>("streamingAssetsPath")
      .staticProperty<&version>("version")
      .staticProperty<&Application::isEditor>("isEditor")
      .staticProperty<&Application::targetFrameRate, &Application::setTargetFrameRate>("targetFrameRate")
      .function<&quit>("Quit")
      .enumeration("RuntimePlatform", engine::kRuntimePlatformNames)
      .enumeration("NetworkReachability", engine::kNetworkReachabilityNames);
}

}  // namespace enginelua
