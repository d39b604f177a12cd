/*
 * Drives the sound components that sit on scene objects: one tied to enabling, buttons and
 * toggles, one that repeats clips at an interval, and one called by animation events. The first is
 * checked by the names it passes to a replaced play function, the other two by peaks in the
 * recorded mix. Time moves only when a test steps the world, so a mix position taken before a step
 * marks where that frame's sound begins.
 */
#include <gtest/gtest.h>

#include "FxTestContent.h"
#include "platform/assets/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/AnimationEventMethods.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"
#include "shell/fx/AmbientSound.h"
#include "shell/fx/EntityAnimationKeySound.h"
#include "shell/fx/GameSound.h"

namespace shell {
namespace {

class SceneSoundTest : public fxtest::FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    // Play is a replaceable static function; here it only notes the requested name, so GameSound
    // adds nothing to the mix.
    GameSound::Play = [this](const std::string& define) { played_.push_back(define); };
  }
  std::vector<std::string> played_;
  std::shared_ptr<engine::AudioClip> click_ = testsupport::makeClip("click", testsupport::encodeClip(0.2, 48000, 1, 0.5f));
};

TEST_F(SceneSoundTest, GameSoundPlaysOnEnableClicksOrToggles) {
  auto* autoObject = engine::GameObject::Create("Auto");
  auto* autoButton = autoObject->AddComponent<ui::Button>();
  // The object stays inactive while its sound is set up, so that enabling it finds autoPlay and
  // soundDefine already filled in.
  autoObject->SetActive(false);
  auto* autoSound = autoObject->AddComponent<GameSound>();
  autoSound->autoPlay = true;
  autoSound->soundDefine = "open";
  autoObject->SetActive(true);
  world_.step();
  autoButton->onClick().Invoke();
  EXPECT_EQ(played_, std::vector<std::string>{"open"}) << "on enabling, not on clicks";

  auto* buttonObject = engine::GameObject::Create("Play");
  auto* button = buttonObject->AddComponent<ui::Button>();
  buttonObject->AddComponent<GameSound>()->soundDefine = "click";
  world_.step();
  button->onClick().Invoke();
  EXPECT_EQ(played_.back(), "click");

  auto* toggleObject = engine::GameObject::Create("Music");
  auto* toggle = toggleObject->AddComponent<ui::Toggle>();
  toggleObject->AddComponent<GameSound>()->soundDefine = "on";
  world_.step();
  played_.clear();
  toggle->onValueChanged().Invoke(true);
  toggle->onValueChanged().Invoke(false);  // soundDefine2 is empty: silent
  EXPECT_EQ(played_, std::vector<std::string>{"on"});

  engine::Object::DestroyImmediate(buttonObject->GetComponent<GameSound>());
  button->onClick().Invoke();
  EXPECT_EQ(played_, std::vector<std::string>{"on"}) << "a destroyed GameSound left the button";
}

TEST_F(SceneSoundTest, AmbientSoundPlaysAClipAnIntervalAfterTheLastEnded) {
  auto* object = engine::GameObject::Create("Birds");
  auto* ambient = object->AddComponent<AmbientSound>();
  ambient->sounds = {click_};
  ambient->interval = 1.0f;
  std::vector<size_t> starts;
  // 60 frames make 6 s, room for starts near 1.0, 2.2, 3.4, 4.6 and 5.8 s.
  for (int frame = 0; frame < 60; ++frame) {
    size_t before = mix_->frames();
    world_.step();
    // A frame is 4800 samples at 48000 Hz and the 0.2 s clip fills two. The second one begins
    // exactly 4800 after the start, which the strict comparison rejects, so a clip counts once.
    if (mix_->peak(before, before + 10) > 0.4f && (starts.empty() || before > starts.back() + 4800)) starts.push_back(before);
  }
  ASSERT_GE(starts.size(), 3u);
  // First after 1 s, then every 1.2 s (the clip's 0.2 s and the interval); one clip, drawn every time.
  EXPECT_NEAR(starts[0] / 48000.0, 1.0, 0.15);
  EXPECT_NEAR((starts[1] - starts[0]) / 48000.0, 1.2, 0.15);
  EXPECT_EQ(ambient->prevIndex_, 0);
}

TEST_F(SceneSoundTest, AnimationKeySoundsFindTheSoundPlayerAndHonourHiddenAndMute) {
  auto* model = engine::GameObject::Create("Hero");
  auto* keys = model->AddComponent<EntityAnimationKeySound>();
  engine::AnimationEvent key;
  key.functionName = "PlayAudio";
  key.objectReferenceParameter = click_;
  // The event counts as handled because the method was found by name, even though there is no
  // player to sound it.
  EXPECT_TRUE(engine::AnimationEventMethods::invoke(*model, key));
  world_.step();
  EXPECT_EQ(mix_->peak(0, mix_->frames()), 0.0f) << "no SoundPlayer yet";

  auto* player = engine::GameObject::Create(EntityAnimationKeySound::kSoundPlayerName);
  player->AddComponent<audio::AudioSource>();
  // Hiding is tried with mute off and mute with hiding off, so each flag has to silence the sound
  // by itself.
  EntityAnimationKeySound::sceneHided = true;
  keys->PlayAudio(click_);
  GameSound::mute = true;
  EntityAnimationKeySound::sceneHided = false;
  keys->RandomPlayAudios({click_});
  world_.step();
  EXPECT_EQ(mix_->peak(0, mix_->frames()), 0.0f) << "hidden, then muted";
  GameSound::mute = false;

  size_t before = mix_->frames();
  engine::AnimationEvent random;
  random.functionName = "RandomPlayAudios";
  // Both entries are the same clip, so the peak does not depend on which one is drawn.
  random.objectReferences = {click_, click_};
  engine::AnimationEventMethods::invoke(*model, random);
  keys->RandomPlayAudios({});  // nothing to pick
  world_.step();
  EXPECT_GT(mix_->peak(before, mix_->frames()), 0.45f) << "found at the key";
  // The player created after the first key was looked up later and is now kept in the static
  // source.
  EXPECT_TRUE(EntityAnimationKeySound::audioSource);
}

}  // namespace
}  // namespace shell
