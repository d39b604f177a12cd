#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"

namespace engine {

struct Particle {
  glm::vec3 position{0.0f};  // world space
  glm::vec3 velocity{0.0f};
  float age = 0;
  float lifetime = 1;
  float size = 1;
};

// A particle system: emits particles from its object's world position by rate and bursts over a cycle of
// `duration` seconds (repeated when looping), moves and ages them, and lets them die at their lifetime.
// It runs on game time (or unscaled time) times the simulation speed. Deterministic: the same settings
// and seed give the same particles on every run. Child objects' systems follow Play, Stop, Pause,
// Simulate and Clear when asked with children.
class ParticleSystem : public Component {
 public:
  // More than this is refused: the maximum is held here (with an error line).
  static constexpr int kMaxParticlesLimit = 100000;

  enum class StopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
  static constexpr auto kStopBehaviorNames = enumNames<StopBehavior>(
      {{"StopEmittingAndClear", StopBehavior::StopEmittingAndClear}, {"StopEmitting", StopBehavior::StopEmitting}});
  enum class ShapeType { Cone = 0, Circle = 1 };
  static constexpr auto kShapeTypeNames = enumNames<ShapeType>({{"Cone", ShapeType::Cone}, {"Circle", ShapeType::Circle}});

  struct Burst {
    float time = 0;  // seconds into the cycle
    int count = 1;
  };

  struct MainModule {
    float duration = 5;
    bool loop = true;
    float startDelay = 0;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white();
    // The colour a particle fades to by the end of its life.
    Color endColor = Color::white();
    float gravityModifier = 0;  // world units per second squared, downwards
    float simulationSpeed = 1;
    bool useUnscaledTime = false;
    int maxParticles = 1000;
    bool playOnAwake = true;
  };

  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;  // particles per second
    std::vector<Burst> bursts;
  };

  struct ShapeModule {
    ShapeType type = ShapeType::Cone;
    float angle = 25;   // cone: half angle around the object's up, in degrees
    float radius = 0;   // particles start this far from the centre at most
  };

  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& other);

  MainModule& main() { return main_; }
  const MainModule& main() const { return main_; }
  EmissionModule& emission() { return emission_; }
  const EmissionModule& emission() const { return emission_; }
  ShapeModule& shape() { return shape_; }
  // Non-finite or negative numbers fall back to safe values, maxParticles to 0..kMaxParticlesLimit.
  void sanitize();
  uint32_t randomSeed = 1;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Advances by `t` seconds at once and leaves the system paused; `restart` starts it over first;
  // `fixedTimeStep` steps in fiftieths of a second as frames would, otherwise in one step.
  void Simulate(float t, bool withChildren = true, bool restart = true, bool fixedTimeStep = true);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped; }
  bool isEmitting() const { return isPlaying() && emitting_; }
  // Playing, or particles still alive.
  bool IsAlive(bool withChildren = true) const;
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Seconds into the current cycle.
  float time() const;
  const std::vector<Particle>& particles() const { return particles_; }
  // The systems on this object's descendants (not this one).
  std::vector<ParticleSystem*> childSystems() const;

  void OnEnable() override;
  void Update() override;
  std::shared_ptr<Component> clone() const override;

  // One simulation step of `dt` seconds (already scaled).
  void advance(float dt);

 private:
  enum class State { Stopped, Playing, Paused };
  template <class F>
  void forEach(bool withChildren, F f);
  void restart();
  // Moves the clock on without simulating particles (the long part of a fast-forward).
  void skip(double dt);
  void emit(int count);
  float random01();

  MainModule main_;
  EmissionModule emission_;
  ShapeModule shape_;
  State state_ = State::Stopped;
  bool emitting_ = false;
  double elapsed_ = 0;       // since Play, including the start delay
  double emitCarry_ = 0;     // fraction of a particle owed by the rate
  uint32_t random_ = 1;
  std::vector<Particle> particles_;
};

}  // namespace engine
