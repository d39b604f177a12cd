#include "platform/audio/Voice.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/MemorySoundFile.h"

namespace audio {
namespace {

constexpr int64_t kBlockFrames = 4096;

}  // namespace

Voice::Voice(std::shared_ptr<const ClipData> clip, Settings settings)
    : clip_(std::move(clip)), settings_(settings) {
  if (clip_->streamed()) {
    stream_ = clip_->openStream();
    if (!stream_) finished_ = true;
  } else {
    window_ = clip_->pcm().data();
    windowEnd_ = clip_->frames();
  }
}

Voice::~Voice() = default;

void Voice::setTime(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  position_ = std::min(seconds * clip_->rate(), static_cast<double>(clip_->frames()));
}

bool Voice::fill(int64_t frame) {
  if (!stream_) return frame >= 0 && frame < windowEnd_;
  if (frame != windowEnd_ && !stream_->seek(frame)) return false;
  const int channels = clip_->sourceChannels();
  scratch_.resize(static_cast<size_t>(kBlockFrames) * channels);
  block_.resize(static_cast<size_t>(kBlockFrames) * 2);
  int64_t got = stream_->read(scratch_.data(), kBlockFrames);
  if (got <= 0) return false;
  ClipData::toStereo(scratch_.data(), channels, got, block_.data());
  window_ = block_.data();
  windowStart_ = frame;
  windowEnd_ = frame + got;
  return true;
}

void Voice::mix(float* out, int frames, int outputRate) {
  const double step = static_cast<double>(clip_->rate()) / outputRate;
  const float gain = settings_.gain;
  const int64_t clipFrames = clip_->frames();
  int n = 0;
  while (n < frames && !finished_) {
    int64_t i = static_cast<int64_t>(position_);
    if (i >= clipFrames) {
      if (settings_.loop) {
        position_ = std::fmod(position_, static_cast<double>(clipFrames));
        continue;
      }
      finished_ = true;
      break;
    }
    if ((i < windowStart_ || i >= windowEnd_) && !fill(i)) {
      finished_ = true;  // a truncated stream ends where its data does
      break;
    }
    // The run where frame i and its successor both lie in the window.
    const double runEnd = static_cast<double>(windowEnd_ - 1);
    while (n < frames && position_ < runEnd) {
      const int64_t k = static_cast<int64_t>(position_);
      const float f = static_cast<float>(position_ - static_cast<double>(k));
      const float* a = window_ + 2 * (k - windowStart_);
      out[2 * n] += gain * (a[0] + (a[2] - a[0]) * f);
      out[2 * n + 1] += gain * (a[1] + (a[3] - a[1]) * f);
      position_ += step;
      ++n;
    }
    if (n >= frames) break;
    i = static_cast<int64_t>(position_);
    if (i == windowEnd_ - 1) {
      // A stream that has more: read on from frame i so that it has its successor. A window that starts at
      // i and still holds one frame (a decoder giving a frame at a time) plays it alone, so the voice
      // always moves on.
      if (stream_ && windowEnd_ < clipFrames && windowStart_ != i) {
        if (!fill(i)) finished_ = true;
        continue;
      }
      const float* a = window_ + 2 * (i - windowStart_);
      out[2 * n] += gain * a[0];
      out[2 * n + 1] += gain * a[1];
      position_ += step;
      ++n;
    }
  }
}

}  // namespace audio
