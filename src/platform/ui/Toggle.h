#pragma once

#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/Signal.h"

namespace ui {

class Toggle;

// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
class ToggleGroup : public engine::Component {
 public:
  bool allowSwitchOff() const { return allowSwitchOff_; }
  void setAllowSwitchOff(bool v) { allowSwitchOff_ = v; }
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool sendCallback = true);

  void registerToggle(Toggle* toggle);
  void unregisterToggle(Toggle* toggle);
  // A toggle of the group turned on: the others turn off.
  void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);

 private:
  std::vector<engine::Ref<Toggle>> toggles_;
  bool allowSwitchOff_ = false;
};

// An on/off control: a click flips isOn, the graphic (a check mark) shows when on, and onValueChanged
// reports every change.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  bool isOn() const { return isOn_; }
  void setIsOn(bool on) { Set(on, true); }
  // Changes the value without raising onValueChanged.
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  Signal<bool>& onValueChanged() { return onValueChanged_; }
  Graphic* graphic() const;
  void setGraphic(Graphic* g);
  ToggleGroup* group() const { return group_.get(); }
  void setGroup(ToggleGroup* group);
  // As a document names them, resolved at Awake.
  void setGraphicPath(std::string path) { graphicPath_.path = std::move(path); }
  void setGroupPath(std::string path) { groupPath_.path = std::move(path); }

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSubmit(BaseEventData& eventData) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void remapReferences(const engine::CloneMap& map) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void flip();
  void showGraphic();

  bool isOn_ = true;
  Signal<bool> onValueChanged_;
  engine::Ref<Graphic> graphic_;
  engine::Ref<ToggleGroup> group_;
  ObjectPath graphicPath_, groupPath_;
};

}  // namespace ui
