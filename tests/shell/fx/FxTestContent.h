/*
 * Writes small JSON assets as strings and packs them into an in-memory bundle that effect and
 * audio tests load by path. The helpers nest: particles goes inside prefab, whose path an effect
 * names, next to an optional sound path. The fixture clears the static state of the managers and
 * the mixer, installs the bundle, then gives each manager a scene object as its container. Derived
 * fixtures call its SetUp before their own steps and its TearDown after theirs.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/audio/Mixer.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/testing/World.h"
#include "shell/assets/BundleTestContent.h"
#include "shell/fx/AudioMgr.h"
#include "shell/fx/EffectMgr.h"
#include "shell/fx/EntityAnimationKeySound.h"
#include "shell/fx/FxAssetTypes.h"
#include "shell/fx/GameSound.h"
#include "support/SoundClips.h"

namespace fxtest {

// A particle system document: one burst of `count` particles living `lifetime` seconds.
inline std::string particles(bool loop, float lifetime, int count = 3) {
  // The closing run ends, in order, the burst, the bursts array, emission, fields and the
  // document, so a new field must go in before the matching brace.
  return R"({"type":"ParticleSystem","fields":{"duration":0.5,"loop":)" + std::string(loop ? "true" : "false") +
         R"(,"startLifetime":)" + std::to_string(lifetime) +
         R"(,"emission":{"rateOverTime":0,"bursts":[{"time":0,"count":)" + std::to_string(count) + "}]}}}";
}

inline std::string prefab(const std::string& components) {
  // The components text is pasted between the brackets as it is, so several components need their
  // own commas and an empty string gives an empty array.
  return R"({"type":"GameObject","transform":{"scale":[2,2,2]},"components":[)" + components + "]}";
}

inline std::string effect(const std::string& prefabPath, const std::string& audioPath = "") {
  // Without a sound path the audio key is left out altogether, rather than written with an empty
  // asset path.
  std::string audio = audioPath.empty() ? "" : R"(,"audio":{"$asset":")" + audioPath + R"("})";
  return R"({"type":"EffectConfig","prefab":{"$asset":")" + prefabPath + R"("},"scale":1.5)" + audio + "}";
}

inline std::string audioConfig(const std::string& clipPath, bool loop = false, int volume = 0) {
  return R"({"type":"AudioConfig","clip":{"$asset":")" + clipPath + R"("},"loop":)" + (loop ? "true" : "false") +
         R"(,"volume":)" + std::to_string(volume) + "}";
}

// The effect and audio managers over a bundle "fx" of effects and sounds, with their containers, the mix
// recorded, frames of a tenth of a second.
class FxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::registerFxTypes();
    shell::EffectMgr::reset();
    shell::AudioMgr::reset();
    shell::GameSound::mute = false;
    shell::EntityAnimationKeySound::sceneHided = false;
    shell::EntityAnimationKeySound::audioSource.reset();
    audio::Mixer::reset();
    audio::Mixer::addOutput(mix_);
    content_.packFolder("fx/");
    // The click lasts 0.25 s, under three frames of 0.1 s, while the tone lasts 4 s and has
    // another sample rate.
    std::string click = testsupport::encodeClip(0.25, 48000, 1, 0.5f);
    std::string tone = testsupport::encodeClip(4.0, 22050, 1, 0.5f);
    loadertest::Entries entries = {
        {"fx/click.wav", click},
        {"fx/tone.wav", tone},
        {"fx/click.audio", audioConfig("fx/click.wav")},
        {"fx/tone.audio", audioConfig("fx/tone.wav")},
        {"fx/quiet.audio", audioConfig("fx/click.wav", false, 1)},
        {"fx/hum.audio", audioConfig("fx/click.wav", true)},
        {"fx/burst.prefab", prefab(particles(false, 0.3f))},
        {"fx/loop.prefab", prefab(particles(true, 1.0f))},
        {"fx/burst.effect", effect("fx/burst.prefab", "fx/click.audio")},
        {"fx/loop.effect", effect("fx/loop.prefab")},
        {"fx/tone.effect", effect("fx/burst.prefab", "fx/tone.audio")},
        {"fx/hollow.effect", R"({"type":"EffectConfig"})"},
        {"fx/notaneffect.txt", "plain text"},
    };
    // SetUp runs after construction, so this virtual call reaches a derived fixture's override.
    for (const auto& [path, bytes] : extraEntries()) entries.emplace_back(path, bytes);
    content_.bundle("fx", entries);
    content_.install();
    effects_ = engine::GameObject::Create("Effects");
    sounds_ = engine::GameObject::Create("Sounds");
    shell::EffectMgr::Instance().objectContainer = engine::refOf(effects_);
    shell::AudioMgr::Instance().objectContainer = engine::refOf(sounds_);
  }
  void TearDown() override {
    shell::XLoader::CurrentCheckList = nullptr;
    shell::BundleRuntimeManager::Instance().Initialize();
    audio::Mixer::reset();
  }
  virtual loadertest::Entries extraEntries() { return {}; }

  // Shared with the mixer, so a test can still read the recorded samples while the mixer writes to
  // it.
  std::shared_ptr<testsupport::RecordedOutput> mix_ = std::make_shared<testsupport::RecordedOutput>();
  engine::testing::World world_{0.1};
  loadertest::Content content_;
  engine::GameObject* effects_ = nullptr;
  engine::GameObject* sounds_ = nullptr;
};

}  // namespace fxtest
