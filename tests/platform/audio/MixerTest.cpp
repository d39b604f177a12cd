/*
 * Drives the Mixer without a scene: encoded bytes become ClipData, Mixer::play turns that into a
 * voice, and rendering gives samples that are compared with sums worked out by hand. Rendering
 * moves the voices on, so the order and size of the render calls decide where in a clip a check
 * looks. The last test takes the other way through, where the frame clock pushes samples to a
 * WavWriter. Mixer, AudioListener and Time hold static state, so it is reset around tests and
 * between runs that are compared.
 */
#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include "platform/audio/AudioListener.h"
#include "platform/audio/WavWriter.h"
#include "platform/engine/Time.h"
#include "support/LogCapture.h"
#include "support/SoundClips.h"
#include "support/TempDir.h"

namespace audio {
namespace {

using testsupport::encodeClip;

// Decodes bytes held in memory. Passing 0.0 as wholeSeconds gives a streamed clip in the tests
// below, even for a short sound. A failed decode is recorded with its reason but still returns
// null, so tests that must have a clip assert it again.
std::shared_ptr<const ClipData> clipOf(std::string bytes, double wholeSeconds = ClipData::kDecodeWholeSeconds) {
  std::string error;
  auto data = ClipData::decode(std::make_shared<const std::string>(std::move(bytes)), &error, wholeSeconds);
  EXPECT_TRUE(data) << error;
  return data;
}

// The result is interleaved stereo: frame n has its left sample at 2n and its right one at 2n + 1.
// Each call continues where the last one stopped.
std::vector<float> renderFrames(int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  Mixer::render(out.data(), frames);
  return out;
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mixer::reset();
    AudioListener::reset();
  }
  // The same resets run afterwards, so a listener left paused by a failed test does not silence
  // the next one.
  void TearDown() override { SetUp(); }
};

TEST_F(MixerTest, SumsVoicesWithTheirGainsAndClipsTheSum) {
  auto half = clipOf(encodeClip(0.1, 48000, 1, 0.5f, 0, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  Mixer::play(half, {.gain = 1.0f});
  Mixer::play(half, {.gain = 0.5f});
  // Index 10 is the left sample of frame 5: 0.5 * 1 + 0.5 * 0.5 = 0.75.
  EXPECT_NEAR(renderFrames(16)[10], 0.75f, 1e-4);
  Mixer::play(half, {.gain = 1.0f});
  // The third voice brings the sum to 1.25, which must come out as exactly 1 on both sides.
  auto loud = renderFrames(16);
  EXPECT_FLOAT_EQ(loud[10], 1.0f);
  EXPECT_FLOAT_EQ(loud[11], 1.0f);
}

TEST_F(MixerTest, ResamplesEveryRateAndChannelCountToStereoAtTheOutputRate) {
  struct Case {
    int rate, channels;
    const char* format;
  };
  for (Case c : {Case{24000, 1, "wav"}, Case{44100, 2, "ogg"}, Case{8000, 6, "flac"}, Case{7, 1, "wav"}}) {
    int format = std::string(c.format) == "ogg"    ? SF_FORMAT_OGG | SF_FORMAT_VORBIS
                 : std::string(c.format) == "flac" ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                                                   : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // At 7 Hz a quarter of a second would hold fewer than two samples. Two seconds give 14, enough
    // to look at the middle.
    double seconds = c.rate < 100 ? 2.0 : 0.25;
    auto clip = clipOf(encodeClip(seconds, c.rate, c.channels, 0.5f, 0, format));
    ASSERT_TRUE(clip) << c.rate;
    auto id = Mixer::play(clip, {});
    int expected = static_cast<int>(seconds * Mixer::kOutputRate);
    // The extra 4800 frames, 0.1 s, carry the render past the end of the clip, so the voice must
    // be gone afterwards.
    auto out = renderFrames(expected + 4800);
    EXPECT_FALSE(Mixer::exists(id)) << c.rate;
    // The middle of the clip keeps clear of its edges. For 0.25 s, expected is 12000, so frame
    // 6000 is read at indices 12000 and 12001.
    EXPECT_NEAR(out[2 * (expected / 2)], 0.5f, 0.02f) << c.rate << " left";
    EXPECT_NEAR(out[2 * (expected / 2) + 1], 0.5f, 0.02f) << c.rate << " right";
    EXPECT_EQ(out[2 * (expected + 200)], 0.0f) << c.rate << " silent after its end";
  }
}

TEST_F(MixerTest, AStreamedClipSoundsTheSameAsOneDecodedWhole) {
  std::string bytes = encodeClip(0.5, 44100, 2, 0.8f, 440);
  Mixer::play(clipOf(bytes), {});
  auto whole = renderFrames(24000);
  // Without this the first voice would still be in the mixer when the streamed one is rendered.
  Mixer::reset();
  auto streamed = clipOf(bytes, 0.0);
  // If the clip had been decoded whole, the comparison would prove nothing about streaming.
  ASSERT_TRUE(streamed->streamed());
  Mixer::play(streamed, {});
  auto stream = renderFrames(24000);
  ASSERT_EQ(whole.size(), stream.size());
  for (size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(whole[i], stream[i], 1e-6) << i;
}

TEST_F(MixerTest, LoopsPausesAndTheListenerPause) {
  auto clip = clipOf(encodeClip(0.01, 48000, 1, 0.5f));
  auto looped = Mixer::play(clip, {.loop = true});
  // The clip is 480 frames long, so 4800 frames are ten passes. A voice that did not loop would be
  // gone.
  renderFrames(4800);
  EXPECT_TRUE(Mixer::exists(looped));
  Mixer::setPaused(looped, true);
  double at = Mixer::time(looped);
  // A paused voice adds silence and keeps its place, so its time must match to the last digit.
  EXPECT_EQ(renderFrames(100)[50], 0.0f);
  EXPECT_DOUBLE_EQ(Mixer::time(looped), at);
  Mixer::setPaused(looped, false);

  auto exempt = Mixer::play(clip, {.gain = 0.5f, .loop = true, .ignoreListenerPause = true});
  AudioListener::setPause(true);
  // The exempt voice alone gives 0.5 * 0.5 = 0.25. Once the listener resumes, the looped voice
  // adds its 0.5 and the sum is 0.75.
  EXPECT_NEAR(renderFrames(100)[50], 0.25f, 1e-3) << "only the exempt voice sounds";
  EXPECT_DOUBLE_EQ(Mixer::time(looped), at);
  AudioListener::setPause(false);
  EXPECT_NEAR(renderFrames(100)[50], 0.75f, 1e-3);
  Mixer::stop(exempt);
  Mixer::stop(looped);
  EXPECT_EQ(Mixer::voiceCount(), 0u);
}

TEST_F(MixerTest, BadClipsAreRefusedWithAReasonAndTruncatedOnesPlayWhatTheyHold) {
  std::string wav = encodeClip(0.5, 48000, 1, 0.5f);
  struct Case {
    const char* what;
    std::string bytes;
    bool plays;
  };
  // The 44 bytes are a plain WAV header with no samples behind it. Half of the file still holds
  // samples, so it must decode, but to fewer than the 24000 frames of the full 0.5 s.
  for (const Case& c : {Case{"text", "this is not audio at all", false}, Case{"empty", "", false},
                        Case{"header only", wav.substr(0, 44), false}, Case{"cut short", wav.substr(0, wav.size() / 2), true}}) {
    std::string error;
    auto data = ClipData::decode(std::make_shared<const std::string>(c.bytes), &error);
    EXPECT_EQ(data != nullptr, c.plays) << c.what;
    if (!c.plays) {
      EXPECT_FALSE(error.empty()) << c.what;
    }
    if (data) {
      EXPECT_LT(data->frames(), 24000) << c.what;
    }
  }
}

// A damaged MP3 whose decoder hands out a frame at a time (found by fuzzing: the stream re-read the same
// frame for ever).
TEST_F(MixerTest, AStreamThatGivesAFrameAtATimeStillMovesOn) {
  auto bytes = engine::files::read(GS_SOURCE_DIR "/tests/platform/audio/clips/frame-at-a-time.mp3");
  ASSERT_TRUE(bytes);
  auto clip = clipOf(*bytes, 0.0);
  ASSERT_TRUE(clip && clip->streamed());
  auto id = Mixer::play(clip, {});
  // The count ends the loop after 16384 output frames, so a voice that never finishes fails the
  // check below and does not hold up the test run.
  for (int i = 0; i < 8 && Mixer::exists(id); ++i) renderFrames(2048);
  EXPECT_FALSE(Mixer::exists(id)) << "its 823 frames are over";
}

TEST_F(MixerTest, AFloodOfVoicesIsHeldAtTheMaximumAndLoggedOnce) {
  testsupport::LogCapture log;
  auto clip = clipOf(encodeClip(0.01, 48000, 1, 0.001f));
  for (int i = 0; i < 10000; ++i) Mixer::play(clip, {});
  EXPECT_EQ(Mixer::voiceCount(), Mixer::kMaxVoices);
  EXPECT_EQ(log.count("further plays are refused"), 1);
  // The clip lasts 480 frames, so 1000 frames end the voices that filled the mixer and free their
  // places.
  renderFrames(1000);
  EXPECT_NE(Mixer::play(clip, {}), 0u) << "room again once they ended";
  EXPECT_EQ(WavWriter::Create("/nonexistent-folder/mix.wav"), nullptr);
  EXPECT_TRUE(log.containsError("[WavWriter] cannot write /nonexistent-folder/mix.wav"));
}

TEST_F(MixerTest, TheFrameClockDrivesTheOutputsWithTheSameSamplesEveryRun) {
  testsupport::TempDir dir;
  auto clip = clipOf(encodeClip(0.05, 22050, 1, 0.5f, 1000));
  // Both runs start from a reset mixer and clock and take the same fixed steps, so the path is the
  // one thing that differs between them.
  auto run = [&](const std::string& path) {
    Mixer::reset();
    auto wav = WavWriter::Create(path);
    Mixer::addOutput(wav);
    engine::Time::reset();
    engine::Time::setFixedStep(1.0 / 60);
    for (int frame = 0; frame < 30; ++frame) {
      // The order matters: the clock moves first, then the voice starts, then the mixer catches up
      // to the new time. A voice started in frame 10 is therefore heard in that frame's own 800
      // samples, 48000 / 60.
      engine::Time::beginFrame(1.0 / 60);
      if (frame == 10) Mixer::play(clip, {});
      Mixer::advanceTo(engine::Time::unscaledTime());
    }
    Mixer::reset();
    return engine::files::read(path).value_or("");
  };
  std::string first = run(dir / "a.wav"), second = run(dir / "b.wav");
  // Two unreadable files would also compare equal, as empty strings, so the first one is opened
  // and measured next.
  EXPECT_EQ(first, second);
  SF_INFO info{};
  SNDFILE* f = sf_open((dir / "a.wav").c_str(), SFM_READ, &info);
  ASSERT_TRUE(f);
  EXPECT_EQ(info.frames, 30 * 800);
  EXPECT_EQ(info.samplerate, 48000);
  std::vector<float> samples(static_cast<size_t>(info.frames) * 2);
  sf_readf_float(f, samples.data(), info.frames);
  sf_close(f);
  auto peak = [&](int from, int to) {
    float p = 0;
    // Both channels count towards the peak, hence the doubled bounds.
    for (int i = 2 * from; i < 2 * to; ++i) p = std::max(p, std::fabs(samples[i]));
    return p;
  };
  EXPECT_EQ(peak(0, 10 * 800), 0.0f) << "silent before the frame it started in";
  EXPECT_GT(peak(10 * 800, 11 * 800), 0.3f) << "heard in the frame it started in";
  // 0.05 s is 2400 output frames, so 2500 leaves 100 to spare after the end.
  EXPECT_EQ(peak(10 * 800 + 2500, 30 * 800), 0.0f);
}

}  // namespace
}  // namespace audio
