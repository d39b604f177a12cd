/*
 * Steps through a shared list of sprites and puts the current one on the object's Image. The group
 * table has to be filled first, with InitGroup and then AddSpriteToGroup; Play picks a list from
 * it, and Update moves mCurFrame on while mIsPlaying is set. Awake finds the Image, and until then
 * SetSprite changes nothing.
 */
#include "shell/ui/UGUISpriteAnimation.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/assets/Sprite.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"

namespace shell {

std::shared_ptr<std::vector<std::shared_ptr<UGUISpriteAnimation::Frames>>> UGUISpriteAnimation::mSpriteGroups;

void UGUISpriteAnimation::InitGroup(int32_t count) {
  if (!mSpriteGroups) mSpriteGroups = std::make_shared<std::vector<std::shared_ptr<Frames>>>();
  mSpriteGroups->clear();
  for (int32_t i = 0; i < count; ++i) mSpriteGroups->push_back(std::make_shared<Frames>());
}

void UGUISpriteAnimation::AddSpriteToGroup(int32_t groupIndex, std::shared_ptr<engine::Sprite> s) {
  if (groupIndex < 0 || static_cast<size_t>(groupIndex) >= groupCount())
    throw std::out_of_range(fmt::format("[UGUISpriteAnimation.AddSpriteToGroup] there is no sprite group {0} of {1}",
                                        groupIndex, groupCount()));
  (*mSpriteGroups)[static_cast<size_t>(groupIndex)]->push_back(std::move(s));
}

void UGUISpriteAnimation::ClearSpriteGroups() {
  if (mSpriteGroups) mSpriteGroups->clear();
}

void UGUISpriteAnimation::Awake() { ImageSource = engine::refOf(gameObject()->GetComponent<ui::Image>()); }

void UGUISpriteAnimation::Play(int32_t spriteGroup) {
  if (groupCount() == 0) return;
  if (spriteGroup < 0)
    throw std::out_of_range(fmt::format("[UGUISpriteAnimation.Play] there is no sprite group {0}", spriteGroup));
  mIsPlaying = true;
  Foward = true;
  // With 3 groups, Play(7) takes group 2. mCurFrame is not reset, so playback goes on from the
  // frame it had.
  const size_t group = std::min(static_cast<size_t>(spriteGroup), groupCount() - 1);
  mSpriteFrames = (*mSpriteGroups)[group];
  SetSprite(mCurFrame);
}

void UGUISpriteAnimation::PlayReverse() {
  // Picks no frames itself: without a list from an earlier Play, Update has nothing to step
  // through.
  mIsPlaying = true;
  Foward = false;
}

void UGUISpriteAnimation::Stop() {
  mCurFrame = 0;
  SetSprite(0);
  mIsPlaying = false;
}

void UGUISpriteAnimation::Rewind() {
  mCurFrame = 0;
  SetSprite(0);
  mIsPlaying = true;
  Foward = true;
}

void UGUISpriteAnimation::SetSprite(int32_t idx) {
  ui::Image* image = ImageSource.get();
  if (!mSpriteFrames || !image || idx < 0 || idx >= FrameCount()) return;
  image->setSprite((*mSpriteFrames)[static_cast<size_t>(idx)]);
}

void UGUISpriteAnimation::Update() {
  if (!mIsPlaying || !mSpriteFrames || mSpriteFrames->empty()) return;
  mDelta += static_cast<float>(engine::Time::unscaledDeltaTime());
  // At most one frame per update, and the time left over is dropped: at 5 FPS with updates of
  // 0.016 s, the frame changes on the 13th, at 0.208 s.
  if (!(mDelta > 1.0f / FPS)) return;
  mCurFrame += Foward ? 1 : -1;
  mDelta = 0;
  const int32_t count = FrameCount();
  if (mCurFrame >= count) {
    if (Loop) {
      mCurFrame = 0;
      SetSprite(0);
    } else {
      // mCurFrame stays at count, so the last sprite remains and a PlayReverse begins with frame
      // count - 1.
      mIsPlaying = false;
    }
  } else if (mCurFrame < 0) {
    if (Loop) {
      mCurFrame = count - 1;
      SetSprite(mCurFrame);
    } else {
      mIsPlaying = false;
    }
  } else {
    SetSprite(mCurFrame);
  }
}

}  // namespace shell
