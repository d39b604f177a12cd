/*
 * Plays short generated clips through an AudioSource and judges the result twice: by what the
 * source reports and by the peaks a recorded output received. Each test sets a clip, starts it and
 * steps the World, which moves source, Mixer and output forward together. The Mixer and the
 * AudioListener are reached through static calls, so their state outlives a test unless it is
 * reset.
 */
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/audio/AudioListener.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/testing/World.h"
#include "support/LogCapture.h"
#include "support/SoundClips.h"

namespace audio {
namespace {

using testsupport::encodeClip;
using testsupport::makeClip;

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset first, so that the recorder is attached to a fresh mixer.
    Mixer::reset();
    Mixer::addOutput(out_);
  }
  void TearDown() override { Mixer::reset(); }

  std::shared_ptr<testsupport::RecordedOutput> out_ = std::make_shared<testsupport::RecordedOutput>();
  engine::testing::World world_;
  // Members are built in the order they are declared, so the world is there before this object is
  // created. The fixture never deletes the pointer.
  AudioSource* source_ = engine::GameObject::Create("Speaker")->AddComponent<AudioSource>();
};

TEST_F(AudioSourceTest, PlaysItsClipForItsLengthThenStops) {
  source_->setClip(makeClip("beep", encodeClip(0.1, 44100, 1, 0.5f)));
  source_->Play();
  EXPECT_TRUE(source_->isPlaying());
  world_.step(3);
  EXPECT_TRUE(source_->isPlaying());
  EXPECT_GT(source_->time(), 0.04f);
  world_.step(4);
  EXPECT_FALSE(source_->isPlaying());
  // The bound is a little under the clip's 0.5, which leaves room for resampling from 44100 to
  // 48000.
  EXPECT_GT(out_->peak(0, 4000), 0.45f);
  // 0.1 s is 4800 output frames, so 5000 looks 200 frames past the end.
  EXPECT_EQ(out_->peak(5000, out_->frames()), 0.0f);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndDisablingStopsEverything) {
  auto clip = makeClip("hit", encodeClip(1.0, 48000, 1, 0.25f, 0, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  source_->setClip(clip);
  source_->setLoop(true);
  source_->Play();
  source_->PlayOneShot(clip);
  source_->PlayOneShot(clip, 2.0f);  // clamped to 1
  world_.step(2);
  // Three voices at 0.25 make 0.75. An unclamped 2.0 would have given 1.0.
  EXPECT_NEAR(out_->peak(800, 1600), 0.75f, 1e-3);
  EXPECT_EQ(source_->voices(), 3u);
  source_->gameObject()->SetActive(false);
  EXPECT_EQ(source_->voices(), 0u);
  EXPECT_FALSE(source_->isPlaying());
  source_->Play();  // an inactive source stays silent
  EXPECT_FALSE(source_->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsTheTimeAndTheListenerPauseSparesExemptSources) {
  source_->setClip(makeClip("music", encodeClip(2.0, 22050, 2, 0.5f)));
  source_->Play();
  world_.step(6);
  source_->Pause();
  float at = source_->time();
  EXPECT_FALSE(source_->isPlaying());
  world_.step(6);
  EXPECT_FLOAT_EQ(source_->time(), at);
  source_->UnPause();
  // No step lies between UnPause and this call, so the time must still equal `at`.
  AudioListener::setPause(true);
  world_.step(6);
  EXPECT_FLOAT_EQ(source_->time(), at) << "held by the listener";
  source_->setIgnoreListenerPause(true);
  source_->Play();
  world_.step(6);
  EXPECT_GT(source_->time(), 0.09f);
  // The fixture resets the Mixer alone, so the test undoes the listener's pause itself.
  AudioListener::reset();
}

TEST_F(AudioSourceTest, VolumesOutsideTheRangeAreClampedAndNonFiniteOnesRefused) {
  testsupport::LogCapture log;
  for (float v : {2.0f, -1.0f}) {
    source_->setVolume(v);
    EXPECT_EQ(source_->volume(), std::clamp(v, 0.0f, 1.0f));
  }
  // 0.5 is neither end of the range, so a refused value cannot be mistaken for a clamped one.
  source_->setVolume(0.5f);
  for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    source_->setVolume(v);
    EXPECT_EQ(source_->volume(), 0.5f);
  }
  EXPECT_TRUE(log.containsError("[AudioSource] volume must be a finite number"));
}

TEST_F(AudioSourceTest, AClipThatIsNotAudioIsLoggedAndSilent) {
  testsupport::LogCapture log;
  source_->setClip(makeClip("junk", "RIFF not really a wave file"));
  source_->Play();
  source_->PlayOneShot(source_->clip());
  EXPECT_FALSE(source_->isPlaying());
  EXPECT_TRUE(log.containsError("[AudioClip] junk cannot play"));
}

}  // namespace
}  // namespace audio
