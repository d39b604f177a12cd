/*
 * Keeps the sounding voices and turns passing time into mixed stereo blocks. A frame hook,
 * installed by the first play or output, calls advanceTo with the unscaled time; that works out
 * how many sample frames are owed, renders them in chunks and hands each chunk to every output.
 * Callers hold voices by id, and find treats an unknown or finished voice as absent, so calls on
 * an old id do nothing. The state has no lock, so calls must come from one thread.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/assets/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioOutput.h"
#include "platform/engine/Debug.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Time.h"

namespace audio {
namespace {

constexpr int kChunkFrames = 1024;
// A stalled frame (a debugger, a slow disk) is not made up for beyond this: the rest is dropped.
constexpr double kMaxCatchUpSeconds = 1.0;

struct State {
  std::map<Mixer::VoiceId, std::unique_ptr<Voice>> voices;
  Mixer::VoiceId nextId = 1;
  std::vector<std::shared_ptr<AudioOutput>> outputs;
  int64_t rendered = 0;
  bool started = false;
  std::vector<float> chunk;
  int hook = 0;
  uint64_t refusedVoices = 0;  // since the last voice that could start, so a flood logs once
};

State& state() {
  static State s;
  return s;
}

Voice* find(Mixer::VoiceId id) {
  auto it = state().voices.find(id);
  return it == state().voices.end() || it->second->finished() ? nullptr : it->second.get();
}

// Negative and non-finite gains become silence. Gains above 1 pass, since render limits the final
// sum.
float finiteGain(float gain) { return std::isfinite(gain) ? std::max(0.0f, gain) : 0.0f; }

void installHook() {
  if (state().hook) return;
  state().hook = engine::FrameHooks::add([] { Mixer::advanceTo(engine::Time::unscaledTime()); });
}

}  // namespace

Mixer::VoiceId Mixer::play(const engine::AudioClip& clip, Voice::Settings settings) {
  return play(ClipData::of(clip), settings);
}

Mixer::VoiceId Mixer::play(std::shared_ptr<const ClipData> clip, Voice::Settings settings) {
  // 0 means nothing was started; ids begin at 1, so it can't name a voice.
  if (!clip) return 0;
  installHook();
  // Paused voices count too, as do finished ones that render has not yet removed.
  if (state().voices.size() >= kMaxVoices) {
    // The old count is tested, so only the first refusal in a run logs; a play that gets past the
    // limit clears it.
    if (!state().refusedVoices++)
      engine::Debug::LogError("[Mixer] {0} voices already sound; further plays are refused until some end", kMaxVoices);
    return 0;
  }
  state().refusedVoices = 0;
  settings.gain = finiteGain(settings.gain);
  auto voice = std::make_unique<Voice>(std::move(clip), settings);
  // A voice with nothing to play is dropped before it uses up an id.
  if (voice->finished()) return 0;
  VoiceId id = state().nextId++;
  state().voices.emplace(id, std::move(voice));
  return id;
}

void Mixer::stop(VoiceId id) { state().voices.erase(id); }

void Mixer::setPaused(VoiceId id, bool paused) {
  if (Voice* v = find(id)) v->setPaused(paused);
}

void Mixer::setGain(VoiceId id, float gain) {
  if (Voice* v = find(id)) v->settings().gain = finiteGain(gain);
}

void Mixer::setLoop(VoiceId id, bool loop) {
  if (Voice* v = find(id)) v->settings().loop = loop;
}

void Mixer::setTime(VoiceId id, double seconds) {
  if (Voice* v = find(id)) v->setTime(seconds);
}

bool Mixer::exists(VoiceId id) { return find(id) != nullptr; }

bool Mixer::isPaused(VoiceId id) {
  Voice* v = find(id);
  return v && v->paused();
}

double Mixer::time(VoiceId id) {
  Voice* v = find(id);
  return v ? v->time() : 0.0;
}

size_t Mixer::voiceCount() { return state().voices.size(); }

void Mixer::render(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
  const bool listenerPaused = AudioListener::pause();
  for (auto it = state().voices.begin(); it != state().voices.end();) {
    Voice& v = *it->second;
    // A voice held by either pause is not mixed at all, which is what keeps its position.
    if (!v.paused() && (!listenerPaused || v.settings().ignoreListenerPause)) v.mix(out, frames, kOutputRate);
    it = v.finished() ? state().voices.erase(it) : ++it;
  }
  const float master = AudioListener::volume();
  for (size_t i = 0; i < static_cast<size_t>(frames) * kChannels; ++i) {
    // The master volume applies before the limit: voices summing to 1.6 at volume 0.5 give 0.8,
    // with nothing cut off. A non-finite sample becomes silence.
    float s = out[i] * master;
    out[i] = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
  }
}

void Mixer::advanceTo(double seconds) {
  State& s = state();
  if (!std::isfinite(seconds)) return;
  auto target = static_cast<int64_t>(std::llround(seconds * kOutputRate));
  if (!s.started || target < s.rendered) {
    // The first frame (and a clock that restarted) counts from the start of its own frame.
    s.started = true;
    // If the clock first reads 5 s after a frame of 0.02 s, rendering starts at 4.98 s, so 0.02 s
    // is owed and not 5.
    s.rendered = std::max<int64_t>(0, target - static_cast<int64_t>(std::llround(engine::Time::unscaledDeltaTime() * kOutputRate)));
  }
  auto owed = target - s.rendered;
  const auto limit = static_cast<int64_t>(kMaxCatchUpSeconds * kOutputRate);
  if (owed > limit) {
    // With 3 s owed, the position skips 2 s and the last 1 s is rendered, so it still ends at the
    // target.
    s.rendered += owed - limit;
    owed = limit;
  }
  s.chunk.resize(static_cast<size_t>(kChunkFrames) * kChannels);
  while (owed > 0) {
    int n = static_cast<int>(std::min<int64_t>(owed, kChunkFrames));
    render(s.chunk.data(), n);
    // An output must not add or remove outputs from within write, since that would change the
    // vector under this loop.
    for (auto& output : s.outputs) output->write(s.chunk.data(), n);
    owed -= n;
    s.rendered += n;
  }
}

int64_t Mixer::framesRendered() { return state().rendered; }

void Mixer::addOutput(std::shared_ptr<AudioOutput> output) {
  if (!output) return;
  installHook();  // an output hears the silence before the first sound too
  state().outputs.push_back(std::move(output));
}

void Mixer::removeOutput(const AudioOutput* output) {
  std::erase_if(state().outputs, [output](const auto& o) { return o.get() == output; });
}

// nextId goes on counting, so an id from before the reset cannot name a later voice. The hook
// stays installed too, and clearing started makes the next advance begin at its own frame.
void Mixer::reset() {
  State& s = state();
  s.voices.clear();
  s.outputs.clear();
  s.rendered = 0;
  s.started = false;
}

}  // namespace audio
