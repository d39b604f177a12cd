#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"

namespace shell {

// Plays a registered sound by define name when its object is enabled (autoPlay), when the button on its
// object is clicked, or when the toggle on it is switched (soundDefine on, soundDefine2 off). Holds the
// global mute flag.
class GameSound : public engine::Component {
 public:
  std::string soundDefine;
  std::string soundDefine2;
  bool autoPlay = false;
  // How a define name is played; AudioMgr installs its Play when it is first used.
  static inline std::function<void(const std::string&)> Play;
  // While set no new sound starts (written by AudioMgr.Mute).
  static inline bool mute = false;

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;
  void PlaySound();
  void SwitchPlaySound(bool isOn);

 private:
  void play(const std::string& define);
  // Removes the listener this component added to its button or toggle.
  std::function<void()> unlisten_;
};

}  // namespace shell
