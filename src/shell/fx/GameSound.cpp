/*
 * Connects a sound to the object it sits on. With autoPlay the sound starts in OnEnable and Start
 * adds no listener; otherwise Start listens to the button, or to the toggle if there is no button.
 * OnDestroy undoes that through unlisten_.
 */
#include "shell/fx/GameSound.h"

#include "platform/engine/ProcessState.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

namespace shell {

void GameSound::Start() {
  if (autoPlay) return;
  auto self = engine::refOf(this);
  if (auto* button = GetComponent<ui::Button>()) {
    // Both ends test their reference before use, since the button and this component may be
    // destroyed in either order.
    auto id = button->onClick().AddListener([self] {
      if (self) self->PlaySound();
    });
    auto owner = engine::refOf(button);
    unlisten_ = [owner, id] {
      if (owner) owner->onClick().RemoveListener(id);
    };
  } else if (auto* toggle = GetComponent<ui::Toggle>()) {
    auto id = toggle->onValueChanged().AddListener([self](bool on) {
      if (self) self->SwitchPlaySound(on);
    });
    auto owner = engine::refOf(toggle);
    unlisten_ = [owner, id] {
      if (owner) owner->onValueChanged().RemoveListener(id);
    };
  }
}

void GameSound::OnEnable() {
  if (autoPlay) PlaySound();
}

void GameSound::OnDestroy() {
  if (unlisten_) unlisten_();
  unlisten_ = nullptr;
}

void GameSound::PlaySound() { play(soundDefine); }

void GameSound::SwitchPlaySound(bool isOn) { play(isOn ? soundDefine : soundDefine2); }

// An empty define or an uninstalled hook means silence, not an error.
void GameSound::play(const std::string& define) {
  if (define.empty() || !Play) return;
  auto hook = Play;  // the hook may be replaced while it plays
  hook(define);
}

namespace {
// Muting is the whole process's.
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("fx.GameSound", engine::ProcessState::Stage::Shell, [] {
  // Only the flag is put back; the Play hook is left alone.
  GameSound::mute = false;
});
}  // namespace

}  // namespace shell
