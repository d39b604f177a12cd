#pragma once

#include <sndfile.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/assets/BundlePrefix.h"
#include "platform/assets/BundleWriter.h"
#include "platform/assets/PngEncoder.h"
#include "platform/engine/Files.h"
#include "platform/engine/MainThread.h"
#include "support/TempDir.h"

namespace assettest {

// A PNG of `width` x `height` whose pixel (x, y) is 0xRRGGBBAA = (x, y, 0x80, 0xFF).
inline std::string makePng(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 0x80;
      p[3] = 0xFF;
    }
  }
  return *engine::PngEncoder::encode(width, height, pixels.data(), nullptr);
}

// A 16-bit PCM WAV of `frames` silent frames, written by libsndfile into `folder`, returned as bytes.
inline std::string makeWav(const std::string& folder, int frames, int rate, int channels) {
  std::string path = folder + "/clip.wav";
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> samples(static_cast<size_t>(frames) * channels, 0);
  sf_writef_short(file, samples.data(), frames);
  sf_close(file);
  return engine::files::read(path).value_or("");
}

struct BundleFile {
  std::string path;
  uint64_t offset;
};

// Writes a bundle of these entries into `dir` under the bundle's name.
inline BundleFile writeBundle(const testsupport::TempDir& dir, const std::string& bundleName,
                              const std::vector<std::pair<std::string, std::string>>& entries) {
  engine::BundleWriter writer(bundleName);
  for (const auto& [name, bytes] : entries) writer.add(name, bytes);
  std::string path = dir / (bundleName + ".bundle");
  writer.write(path);
  return {path, engine::BundlePrefix::length(bundleName)};
}

// Runs main-thread work as frames would until `done` holds; the background thread works meanwhile.
template <class Predicate>
bool drainUntil(Predicate done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (engine::MainThread::drain() == 0) std::this_thread::yield();
  }
  return true;
}

}  // namespace assettest
