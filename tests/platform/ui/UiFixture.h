/*
 * Gives UI tests a small running world and a fake finger to touch it with. Setup builds a canvas
 * with a raycaster and an event system; box() then adds rectangles under it, and the touch helpers
 * inject one input state and step one frame, so its effects can be checked as soon as they return.
 * A Recorder put on an object by record() appends the events it receives to the shared log, which
 * take() reads and empties.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventData.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiComponents.h"

namespace uitest {

// Records the events that reach its object, as "object:Event".
class Recorder : public engine::Component,
                 public ui::IPointerEnterHandler,
                 public ui::IPointerExitHandler,
                 public ui::IPointerDownHandler,
                 public ui::IPointerUpHandler,
                 public ui::IPointerClickHandler,
                 public ui::IBeginDragHandler,
                 public ui::IDragHandler,
                 public ui::IEndDragHandler,
                 public ui::IDropHandler {
 public:
  // Keeps a pointer to a list it does not own, which must outlive the component.
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  void OnPointerEnter(ui::PointerEventData&) override { add("Enter"); }
  void OnPointerExit(ui::PointerEventData&) override { add("Exit"); }
  void OnPointerDown(ui::PointerEventData&) override { add("Down"); }
  void OnPointerUp(ui::PointerEventData&) override { add("Up"); }
  void OnPointerClick(ui::PointerEventData&) override { add("Click"); }
  void OnBeginDrag(ui::PointerEventData&) override { add("BeginDrag"); }
  void OnDrag(ui::PointerEventData&) override { add("Drag"); }
  void OnEndDrag(ui::PointerEventData&) override { add("EndDrag"); }
  void OnDrop(ui::PointerEventData&) override { add("Drop"); }

 private:
  // On an object named View a press is logged as View:Down; one list for several objects keeps the
  // order between them.
  void add(const char* what) { log_->push_back(gameObject()->name() + ":" + what); }
  std::vector<std::string>* log_;
};

// A 400x300 screen with an overlay canvas, a raycaster and an event system.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::registerUiComponents();  // as the shell does at start: names and cloners of the UI types
    engine::Screen::setResolution(400, 300);
    canvasObject = engine::GameObject::Create("Canvas");
    canvas = canvasObject->AddComponent<ui::Canvas>();
    ui::RectTransform::ensure(canvasObject);
    canvasObject->AddComponent<ui::GraphicRaycaster>();
    engine::GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    world.step();
  }

  // A graphic rectangle of `size` centred at `centre` (canvas units) under `parent` (the canvas).
  engine::GameObject* box(const std::string& name, glm::vec2 centre, glm::vec2 size,
                          engine::GameObject* parent = nullptr) {
    auto* go = engine::GameObject::Create(name);
    go->transform()->SetParent((parent ? parent : canvasObject)->transform(), false);
    auto* rt = ui::RectTransform::ensure(go);
    // Anchored to the bottom-left corner of the canvas, so the centre is counted from there.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setSizeDelta(size);
    // Under a given parent the position is an offset from the parent's centre instead: {0, 0} puts
    // the box in the middle.
    if (parent) {
      rt->setAnchorMin({0.5f, 0.5f});
      rt->setAnchorMax({0.5f, 0.5f});
    }
    rt->setAnchoredPosition(centre);
    go->AddComponent<ui::Graphic>();
    return go;
  }
  Recorder* record(engine::GameObject* go) { return go->AddComponent<Recorder>(&log); }

  // A finger: down at `from`, moved through `path` one point a frame, lifted at the last point.
  void touchDown(glm::vec2 at) {
    engine::Input::injectTouches({{0, at, {0, 0}, engine::TouchPhase::Began, 1}});
    world.step();
  }
  void touchMove(glm::vec2 at) {
    engine::Input::injectTouches({{0, at, {0, 0}, engine::TouchPhase::Moved, 1}});
    world.step();
  }
  void touchUp(glm::vec2 at) {
    engine::Input::injectTouches({{0, at, {0, 0}, engine::TouchPhase::Ended, 1}});
    world.step();
  }
  // Down and up take a frame each at one point, so no drag comes between.
  void tap(glm::vec2 at) {
    touchDown(at);
    touchUp(at);
  }
  // Hands over the events so far and leaves the log empty, so the next check sees only newer ones.
  std::vector<std::string> take() { return std::exchange(log, {}); }

  // Declared before world and so destroyed after it: a Recorder still alive while the world goes
  // keeps a valid pointer.
  std::vector<std::string> log;
  engine::testing::World world;
  engine::GameObject* canvasObject = nullptr;
  ui::Canvas* canvas = nullptr;
};

}  // namespace uitest
