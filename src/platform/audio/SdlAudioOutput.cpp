/*
 * Plays the mix through SDL's queue instead of a callback: Open starts the device, and each write
 * pushes one block of interleaved float stereo.
 */
#include "platform/audio/SdlAudioOutput.h"

#include <SDL.h>

#include "platform/audio/Mixer.h"
#include "platform/engine/Debug.h"

namespace audio {
namespace {

// Queued audio beyond this is latency nobody wants.
constexpr uint32_t kMaxQueuedBytes = Mixer::kOutputRate / 4 * Mixer::kChannels * sizeof(float);

}  // namespace

std::shared_ptr<SdlAudioOutput> SdlAudioOutput::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Debug::LogError("[SdlAudioOutput] no audio: {0}", SDL_GetError());
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = Mixer::kOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = Mixer::kChannels;
  want.samples = 1024;
  // Allowing no changes makes SDL convert for the hardware, so write can queue the mixer's format
  // as it is.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    engine::Debug::LogError("[SdlAudioOutput] cannot open an audio device: {0}", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL opens devices paused; without this the queue would fill silently.
  SDL_PauseAudioDevice(device, 0);
  return std::shared_ptr<SdlAudioOutput>(new SdlAudioOutput(device));
}

SdlAudioOutput::~SdlAudioOutput() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::write(const float* frames, int count) {
  // The limit is 48000 / 4 * 2 * 4 = 96000 bytes, a quarter second. Beyond it the whole queue goes
  // before the new frames enter.
  if (SDL_GetQueuedAudioSize(device_) > kMaxQueuedBytes) SDL_ClearQueuedAudio(device_);
  SDL_QueueAudio(device_, frames, static_cast<uint32_t>(count) * Mixer::kChannels * sizeof(float));
}

}  // namespace audio
