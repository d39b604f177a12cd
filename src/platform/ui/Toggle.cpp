/*
 * Implements on/off controls and the groups that make them exclusive. Clicks, submits and the
 * public setters all end in Toggle::Set, which asks the group whether switching off is allowed,
 * stores the value, has the group turn the others off, then updates the check mark and raises the
 * event. Toggles join their group when enabled and leave it when disabled, so a group counts only
 * its registered members.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/engine/CloneMap.h"
#include "platform/ui/EventData.h"
#include "platform/ui/Graphic.h"

namespace ui {
namespace {

constexpr float kCheckFadeSeconds = 0.1f;

}  // namespace

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& t : toggles_)
    if (Toggle* toggle = t.get(); toggle && toggle->isOn()) out.push_back(toggle);
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool saved = allowSwitchOff_;
  // Lifted for the loop, since Set would otherwise refuse to turn off the last toggle that is on.
  allowSwitchOff_ = true;
  // Walks a copy, because listeners run inside Set and may register or unregister toggles.
  for (auto& t : std::vector(toggles_))
    if (Toggle* toggle = t.get()) toggle->Set(false, sendCallback);
  allowSwitchOff_ = saved;
}

void ToggleGroup::registerToggle(Toggle* toggle) {
  std::erase_if(toggles_, [](const engine::Ref<Toggle>& t) { return !t; });
  // A toggle listed twice would count as two active ones, and the "last one on" test in Set would
  // then let it go off.
  if (std::none_of(toggles_.begin(), toggles_.end(), [&](const engine::Ref<Toggle>& t) { return t.get() == toggle; }))
    toggles_.push_back(engine::refOf(toggle));
}

void ToggleGroup::unregisterToggle(Toggle* toggle) {
  std::erase_if(toggles_, [&](const engine::Ref<Toggle>& t) { return !t || t.get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
  for (auto& t : std::vector(toggles_))
    if (Toggle* other = t.get(); other && other != toggle) other->Set(false, sendCallback);
}

Graphic* Toggle::graphic() const { return graphic_.get(); }

void Toggle::setGraphic(Graphic* g) {
  graphic_ = engine::refOf(g);
  showGraphic();
}

void Toggle::setGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->unregisterToggle(this);
  group_ = engine::refOf(group);
  if (group && isActiveAndEnabled()) {
    // Registration must come before the notification: the others may turn off only if the group
    // already counts this toggle as on.
    group->registerToggle(this);
    if (isOn_) group->NotifyToggleOn(this);
  }
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* group = group_.get();
  // The last toggle on in a group that may not be empty stays on.
  if (!on && group && isActiveAndEnabled() && !group->allowSwitchOff() && group->ActiveToggles().size() <= 1)
    return;
  // Stored before the group is told. With A on and B turning on, A's Set then counts two active
  // toggles and may go off; stored later, it would count one and refuse. A's listeners hear false
  // before B's hear true.
  isOn_ = on;
  if (on && group && isActiveAndEnabled()) group->NotifyToggleOn(this, notify);
  showGraphic();
  if (notify) onValueChanged_.Invoke(isOn_);
}

void Toggle::showGraphic() {
  // Fades only while active; otherwise the alpha is set with zero duration.
  if (Graphic* g = graphic())
    g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, isActiveAndEnabled() ? kCheckFadeSeconds : 0.0f, true);
}

void Toggle::flip() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  // The group may refuse this, so clicking its only active toggle can leave it on with no event.
  Set(!isOn_, true);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button != PointerEventData::InputButton::Left) return;
  flip();
}

void Toggle::OnSubmit(BaseEventData&) { flip(); }

void Toggle::Awake() {
  Selectable::Awake();
  if (!graphic_ && graphicPath_.set())
    if (auto* go = graphicPath_.resolve(*gameObject(), "graphic")) graphic_ = engine::refOf(go->GetComponent<Graphic>());
  if (!group_ && groupPath_.set())
    if (auto* go = groupPath_.resolve(*gameObject(), "group")) group_ = engine::refOf(go->GetComponent<ToggleGroup>());
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  // A toggle that comes in already on turns the others off, so the one enabled last wins.
  if (ToggleGroup* group = group_.get()) {
    group->registerToggle(this);
    if (isOn_) group->NotifyToggleOn(this);
  }
  if (Graphic* g = graphic()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, 0, true);
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* group = group_.get()) group->unregisterToggle(this);
}

void Toggle::remapReferences(const engine::CloneMap& map) {
  Selectable::remapReferences(map);
  graphic_ = map.map(graphic_);
  group_ = map.map(group_);
}

}  // namespace ui
