#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/engine/Object.h"

namespace engine {
class GameObject;
}

namespace shell {

class AudioConfig;
class AudioEntity;

// Plays registered sounds: Lua registers an AudioConfig path under an id and a define name and plays it
// by either (or by path, QuickPlay). Every play loads the configuration and creates an AudioEntity under
// the "Sounds" container; a cached sound keeps one entity and reuses it while it is idle. Three global
// volume levels and the mute flag apply to every sound. Main thread only.
class AudioMgr {
 public:
  struct AudioProp {
    std::string define;
    int32_t id = 0;
    std::string res;
    bool cache = false;
    bool ignorePause = false;
    engine::Ref<AudioEntity> audio;
  };
  using PlayCallback = std::function<void(int32_t)>;

  static AudioMgr& Instance();
  // The instance as Lua holds it.
  static const std::shared_ptr<AudioMgr>& shared();
  // A fresh manager, volume levels and id counter, as at process start (tests).
  static void reset();

  static inline std::array<float, 3> volumeLevel{1.0f, 1.0f, 1.0f};
  static inline int32_t _maxId = 0;
  engine::Ref<engine::GameObject> objectContainer;
  std::map<std::string, std::shared_ptr<AudioProp>, std::less<>> _defineMap;
  std::map<int32_t, std::shared_ptr<AudioProp>> _idMap;

  // A taken id or define name throws std::invalid_argument (an error for the caller); the id entry, when
  // new, has been added by then.
  static void RegisterConfig(int32_t id, const std::string& define, const std::string& resPath, bool cache,
                             bool ignorePause);
  static void Play(const std::string& define, PlayCallback callback = {});
  static void Play(int32_t id, PlayCallback callback = {});
  static void Play(const std::shared_ptr<AudioProp>& config, PlayCallback callback = {});
  static void QuickPlay(const std::string& resPath, bool cache);
  static void Stop(int32_t id);
  // Indexes above 2 are ignored; a negative one throws std::out_of_range. Volumes are clamped to 0..1 and a
  // non-finite one is refused with an error line.
  static void SetVolumeLevel(int32_t index, float volume);
  static float GetVolumeLevel(int32_t index);
  static void Mute(bool mute);
  void Clear();

  static void PlayAudio(const std::shared_ptr<AudioProp>& config, PlayCallback callback);
};

}  // namespace shell
