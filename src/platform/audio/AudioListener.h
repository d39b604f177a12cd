#pragma once

namespace audio {

// The ear of the scene. While paused, only voices exempt from the pause (ignoreListenerPause) advance;
// the others hold their place and go on when the pause ends.
class AudioListener {
 public:
  static bool pause();
  static void setPause(bool paused);
  static float volume();
  // Clamped to 0..1; a non-finite value is refused with an error line.
  static void setVolume(float volume);
  static void reset();
};

}  // namespace audio
