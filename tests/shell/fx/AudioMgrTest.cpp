/*
 * Tests the sound manager by what it leaves in the scene and in the mixed output. Sounds are
 * registered with an id, a name and a path, or played straight from a path, and each play shows up
 * as an AudioEntity under the sounds container once frames have been stepped. The tests follow
 * those entities until they destroy or deactivate themselves, and measure peaks over ranges of
 * mixed frames to tell sound from silence. Registrations, muting and volume levels belong to the
 * manager and affect the sounds played after them.
 */
#include "shell/fx/AudioMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "FxTestContent.h"
#include "platform/engine/Transform.h"
#include "shell/fx/AudioEntity.h"
#include "support/LogCapture.h"

namespace shell {
namespace {

class AudioMgrTest : public fxtest::FxTest {
 protected:
  // Reads the container anew on each call, in child order, so a later play comes after an earlier
  // one. The pointers are plain and must not be used after a step that may destroy their entities.
  std::vector<AudioEntity*> entities() const {
    std::vector<AudioEntity*> out;
    for (int i = 0; i < sounds_->transform()->childCount(); ++i)
      if (auto* e = sounds_->transform()->GetChild(i)->gameObject()->GetComponent<AudioEntity>()) out.push_back(e);
    return out;
  }
  // The number of frames mixed so far; taken before and after a step, it bounds the range to
  // measure.
  size_t frameNow() const { return mix_->frames(); }
};

TEST_F(AudioMgrTest, QuickPlayRegistersAPathOnceAboveTheHighestId) {
  AudioMgr::RegisterConfig(41, "bgm", "fx/hum.audio", true, false);
  AudioMgr::QuickPlay("fx/click.audio", false);
  AudioMgr::QuickPlay("fx/click.audio", false);
  auto& mgr = AudioMgr::Instance();
  ASSERT_TRUE(mgr._defineMap.contains("fx/click.audio"));
  // The path is its own name, and its id is one above the highest registered: 41 + 1. The second
  // QuickPlay finds that registration, so there are two ids in all, yet each play gets its own
  // entity.
  EXPECT_EQ(mgr._defineMap.at("fx/click.audio")->id, 42);
  EXPECT_TRUE(mgr._defineMap.at("fx/click.audio")->ignorePause);
  EXPECT_EQ(mgr._idMap.size(), 2u);
  ASSERT_TRUE(world_.runUntil([&] { return entities().size() == 2; }, 10)) << "both plays sound";
  EXPECT_EQ(entities()[0]->gameObject()->name(), "click");
  EXPECT_TRUE(entities()[0]->autoDestroy);
  EXPECT_TRUE(world_.runUntil([&] { return entities().empty(); }, 10)) << "uncached entities destroy themselves";
}

TEST_F(AudioMgrTest, ACachedSoundReusesItsEntityAndHandsOffOneThatStillSounds) {
  AudioMgr::RegisterConfig(1, "click", "fx/click.audio", true, false);
  AudioMgr::Play("click");
  ASSERT_TRUE(world_.runUntil([&] { return entities().size() == 1; }, 10));
  AudioEntity* kept = entities()[0];
  // A cached entity that has finished is deactivated and stays in the container, ready for the
  // next play.
  ASSERT_TRUE(world_.runUntil([&] { return !kept->gameObject()->activeSelf(); }, 10)) << "idle and kept";
  size_t before = frameNow();
  AudioMgr::Play(1);
  EXPECT_TRUE(kept->gameObject()->activeSelf()) << "re-activated at once, nothing loaded";
  world_.step();
  // Measures only what was mixed since the replay, so the first play cannot satisfy the check.
  EXPECT_GT(mix_->peak(before, frameNow()), 0.45f);
  EXPECT_EQ(entities().size(), 1u);

  // A sounding entity is not cut off or restarted. It is switched to destroy itself at its end,
  // and a new entity takes its place in the registration.
  AudioMgr::Play("click");  // while it still sounds
  ASSERT_TRUE(world_.runUntil([&] { return entities().size() == 2; }, 10));
  EXPECT_TRUE(kept->autoDestroy);
  EXPECT_EQ(AudioMgr::Instance()._defineMap.at("click")->audio.get(), entities()[1]);
  // Taken while the entity lives; kept itself dangles once the entity has destroyed itself.
  auto old = engine::refOf(kept->gameObject());
  EXPECT_TRUE(world_.runUntil([&] { return !old; }, 10)) << "the handed-off one destroys itself when it ends";
  EXPECT_EQ(entities().size(), 1u);
}

TEST_F(AudioMgrTest, WhileMutedEntitiesEndAtTheirStartWithoutASound) {
  AudioMgr::Mute(true);
  AudioMgr::RegisterConfig(1, "once", "fx/click.audio", false, false);
  AudioMgr::RegisterConfig(2, "kept", "fx/tone.audio", true, false);
  AudioMgr::Play("once");
  AudioMgr::Play("kept");
  world_.step(5);
  EXPECT_EQ(entities().size(), 1u) << "the uncached one destroyed itself";
  EXPECT_FALSE(entities()[0]->gameObject()->activeSelf()) << "the cached one is deactivated";
  // Exactly zero from the first frame on, which also lets the last check measure from frame 0: any
  // peak there must come from the play after unmuting.
  EXPECT_EQ(mix_->peak(0, frameNow()), 0.0f);
  AudioMgr::Mute(false);
  AudioMgr::Play("kept");
  world_.step(2);
  EXPECT_GT(mix_->peak(0, frameNow()), 0.45f);
}

TEST_F(AudioMgrTest, VolumeLevelsApplyToSoundsSetUpAfterwards) {
  testsupport::LogCapture log;
  struct Case {
    int32_t index;
    float volume, expected;
  };
  // Levels are held between 0 and 1: 2.0 becomes 1.0 and -1.0 becomes 0.0. NaN is logged as an
  // error and the level reads 1.0.
  for (Case c : {Case{1, 0.25f, 0.25f}, Case{0, 2.0f, 1.0f}, Case{2, -1.0f, 0.0f},
                 Case{0, std::numeric_limits<float>::quiet_NaN(), 1.0f}}) {
    AudioMgr::SetVolumeLevel(c.index, c.volume);
    EXPECT_EQ(AudioMgr::GetVolumeLevel(c.index), c.expected) << c.index << " " << c.volume;
  }
  EXPECT_TRUE(log.containsError("[AudioMgr.SetVolumeLevel] volume nan"));
  // An index past the end is ignored when set and reads as 1.0, while a negative one throws in
  // both directions.
  AudioMgr::SetVolumeLevel(5, 0.5f);
  EXPECT_EQ(AudioMgr::GetVolumeLevel(3), 1.0f) << "END";
  EXPECT_EQ(AudioMgr::GetVolumeLevel(5), 1.0f);
  EXPECT_THROW(AudioMgr::SetVolumeLevel(-1, 0.5f), std::out_of_range);
  EXPECT_THROW(AudioMgr::GetVolumeLevel(-1), std::out_of_range);

  AudioMgr::QuickPlay("fx/quiet.audio", false);  // MINOR: a quarter
  world_.step(3);
  // The level 0.25 was given to index 1 by the first case above; the expected peak is half of it.
  EXPECT_NEAR(mix_->peak(0, frameNow()), 0.125f, 0.01f);
}

TEST_F(AudioMgrTest, UnknownNamesBadAssetsAndDuplicatesAreReported) {
  testsupport::LogCapture log;
  AudioMgr::Play("nothing");
  AudioMgr::Play(99);
  AudioMgr::QuickPlay("fx/notaneffect.txt", false);
  AudioMgr::QuickPlay("nowhere/click.audio", false);  // no bundle covers it
  // A load fails only in a later frame, so the "Can't Load!" lines need these steps.
  world_.step(5);
  EXPECT_TRUE(log.containsError("[AudioManager.PlayAudio]: nowhere/click.audio Can't Load!"));
  EXPECT_TRUE(log.containsError("[AudioManager.Play]: Can't find define(nothing) audio config!"));
  EXPECT_TRUE(log.containsError("[AudioManager.Play]: Can't find id(99) audio config!"));
  EXPECT_TRUE(log.containsError("[AudioManager.PlayAudio]: fx/notaneffect.txt Can't Load!"));
  EXPECT_TRUE(entities().empty());

  AudioMgr::RegisterConfig(7, "a", "fx/click.audio", false, false);
  EXPECT_THROW(AudioMgr::RegisterConfig(7, "b", "fx/tone.audio", false, false), std::invalid_argument);
  // The id goes in before the name is checked. Id 8 is therefore left behind when the taken name
  // "a" throws, and it raises the highest id to 8.
  EXPECT_THROW(AudioMgr::RegisterConfig(8, "a", "fx/tone.audio", false, false), std::invalid_argument);
  auto& mgr = AudioMgr::Instance();
  EXPECT_EQ(mgr._defineMap.at("a")->res, "fx/click.audio") << "the earlier registration stays";
  EXPECT_EQ(mgr._idMap.count(8), 1u) << "the new id was added before the define failed";
  mgr.Clear();
  EXPECT_TRUE(mgr._defineMap.empty() && mgr._idMap.empty());
  // Clear empties both maps but does not lower the highest id, so ids given out later do not
  // repeat earlier ones.
  EXPECT_EQ(AudioMgr::_maxId, 8);
}

TEST_F(AudioMgrTest, StopSilencesTheEntitiesOfARegistration) {
  AudioMgr::RegisterConfig(3, "hum", "fx/hum.audio", false, false);
  AudioMgr::Play(3);
  ASSERT_TRUE(world_.runUntil([&] { return entities().size() == 1; }, 10));
  world_.step(5);
  // A sound without a loop could have ended by itself by now, and the check after Stop would prove
  // nothing.
  EXPECT_TRUE(entities()[0]->audioSource->isPlaying()) << "looped";
  AudioMgr::Stop(3);
  // No step in between: Stop works at once, and the entity is still there to be asked.
  EXPECT_FALSE(entities()[0]->audioSource->isPlaying());
}

}  // namespace
}  // namespace shell
