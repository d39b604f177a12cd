#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Sprite;
}
namespace ui {
class Image;
}

namespace shell {

// Plays a frame animation on a UI image by swapping its sprite FPS times a second of unscaled time.
// Frames come from the sprite groups, a process-wide table of frame lists that Lua fills once; a playing
// component shares its group's list, so frames added to the group later are played too.
class UGUISpriteAnimation : public engine::Component {
 public:
  using Frames = std::vector<std::shared_ptr<engine::Sprite>>;

  // Empties the group table (making it first) and appends `count` empty groups.
  static void InitGroup(int32_t count);
  // Throws std::out_of_range for a group that does not exist.
  static void AddSpriteToGroup(int32_t groupIndex, std::shared_ptr<engine::Sprite> s);
  // Empties the table; the lists themselves stay with the components that play them.
  static void ClearSpriteGroups();
  static size_t groupCount() { return mSpriteGroups ? mSpriteGroups->size() : 0; }

  void Awake() override;
  void Update() override;

  // Throws std::out_of_range for a negative group; a group past the last plays the last.
  void Play(int32_t spriteGroup);
  void PlayReverse();
  void Pause() { mIsPlaying = false; }
  void Resume() { mIsPlaying = true; }
  void Stop();
  void Rewind();
  int32_t FrameCount() const { return mSpriteFrames ? static_cast<int32_t>(mSpriteFrames->size()) : 0; }
  void SetSprite(int32_t idx);

  engine::Ref<ui::Image> ImageSource;
  int32_t mCurFrame = 0;
  float mDelta = 0;
  float FPS = 5.0f;
  std::shared_ptr<Frames> mSpriteFrames;
  bool mIsPlaying = false;
  bool Foward = true;
  bool Loop = false;

  static std::shared_ptr<std::vector<std::shared_ptr<Frames>>> mSpriteGroups;
};

}  // namespace shell
