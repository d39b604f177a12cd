// Mixing 32 voices into 48 kHz stereo: one second of output per iteration (half the voices resampled from
// 44.1 kHz, a quarter streamed), reported as the fraction of real time that one core spends on it.
#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Samples.h"
#include "platform/audio/ClipData.h"
#include "platform/audio/Mixer.h"
#include "platform/engine/Files.h"

namespace {

constexpr int kVoices = 32;

// Returns the bytes of a whole 16-bit WAV file, made by writing a temporary file and reading it
// back. Every call uses the same path, so calls must not overlap.
std::shared_ptr<const std::string> tone(int rate, int channels, double seconds) {
  std::string path = (std::filesystem::temp_directory_path() / "gameshell-mixer-bench.wav").string();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  auto frames = static_cast<int64_t>(rate * seconds);
  std::vector<float> s(static_cast<size_t>(frames) * channels);
  // Samples are interleaved, and each channel runs one radian ahead of the one before it.
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) s[static_cast<size_t>(i) * channels + c] = 0.1f * std::sin(0.05f * i + c);
  sf_writef_float(f, s.data(), frames);
  // Closing completes the header and flushes the data, so it has to come before the read.
  sf_close(f);
  auto bytes = engine::files::read(path);
  std::filesystem::remove(path);
  return std::make_shared<const std::string>(bytes.value_or(""));
}

fxbench::Samples samples;

void startVoices() {
  audio::Mixer::reset();
  auto at48 = audio::ClipData::decode(tone(48000, 2, 2.0), nullptr);
  auto at44 = audio::ClipData::decode(tone(44100, 1, 2.0), nullptr);
  auto streamed = audio::ClipData::decode(tone(44100, 2, 2.0), nullptr, 0.0);
  // Of 32 voices, 8 are streamed (i = 0, 4, 8...), the 16 odd ones play the 44.1 kHz mono clip and
  // the other 8 the 48 kHz one. The clips last two seconds, so without looping the voices would
  // run out after about two passes.
  for (int i = 0; i < kVoices; ++i)
    audio::Mixer::play(i % 4 == 0 ? streamed : i % 2 ? at44 : at48, {.gain = 0.5f, .loop = true});
}

void Mix32VoicesOneSecond(benchmark::State& state) {
  startVoices();
  std::vector<float> out(1024 * 2);
  for (auto _ : state) {
    samples.time([&] {
      // Whole blocks only: at 48,000 frames a second this makes 47 calls, or 48,128 frames,
      // slightly more than a second.
      for (int done = 0; done < audio::Mixer::kOutputRate; done += 1024) audio::Mixer::render(out.data(), 1024);
    });
    benchmark::DoNotOptimize(out.data());
  }
  // Read before the reset below, while the voices are still playing.
  state.counters["voices"] = static_cast<double>(audio::Mixer::voiceCount());
  audio::Mixer::reset();
}
BENCHMARK(Mix32VoicesOneSecond)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // A pass renders about one second of sound, so its time in seconds is already the share of real
  // time: 0.015 s prints as 1.500%.
  std::printf("mixer, 32 voices at 48 kHz: %.3f%% / %.3f%% / %.3f%% of one core's real time (min/median/max), goal < 2%%\n",
              100 * samples.min(), 100 * samples.median(), 100 * samples.max());
  return 0;
}
