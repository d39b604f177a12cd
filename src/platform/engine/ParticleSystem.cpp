/*
 * Simulates particles in world space on the CPU: a clock decides how many to emit, and each step
 * ages and moves the ones alive. Play and Simulate clean the settings before using them, and
 * restart resets particles, clock and random state. Both Update, once per frame, and Simulate, for
 * a fast-forward, go through advance, which moves particles, emits new ones and ends a run that
 * does not loop. A stopped system may still hold living particles, so state and particle list are
 * checked separately.
 */
#include "platform/engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace engine {
namespace {

constexpr float kFixedStep = 1.0f / 50.0f;
// A longer fast-forward than this is not stepped frame by frame (a hostile or mistaken value).
constexpr float kMaxSimulateSeconds = 600.0f;

// NaN and infinities become the fallback; a finite value is only raised to `lo`. With fallback 5
// and lo 0.05, -3 gives 0.05 and NaN gives 5.
float finiteOr(float v, float fallback, float lo = 0.0f) { return std::isfinite(v) ? std::max(lo, v) : fallback; }

}  // namespace

// Takes over settings and seed only, not particles, clock or play state. With the same seed, a
// copy draws the same random sequence once it starts.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other),
      randomSeed(other.randomSeed),
      main_(other.main_),
      emission_(other.emission_),
      shape_(other.shape_) {}

std::shared_ptr<Component> ParticleSystem::clone() const { return std::make_shared<ParticleSystem>(*this); }

// Runs when Play starts a stopped system and on every Simulate, not in Update. Speed and gravity
// may stay negative, so they are checked for finiteness only.
void ParticleSystem::sanitize() {
  MainModule defaults;
  // Must stay above zero: advance divides by the duration and time() takes a remainder by it.
  main_.duration = finiteOr(main_.duration, defaults.duration, 0.05f);
  main_.startDelay = finiteOr(main_.startDelay, 0);
  main_.startLifetime = finiteOr(main_.startLifetime, defaults.startLifetime);
  main_.startSpeed = std::isfinite(main_.startSpeed) ? main_.startSpeed : 0.0f;
  main_.startSize = finiteOr(main_.startSize, defaults.startSize);
  main_.gravityModifier = std::isfinite(main_.gravityModifier) ? main_.gravityModifier : 0.0f;
  main_.simulationSpeed = finiteOr(main_.simulationSpeed, 1);
  if (main_.maxParticles > kMaxParticlesLimit || main_.maxParticles < 0) {
    Debug::LogError("[ParticleSystem] {0}: maxParticles {1} is held to {2}", gameObject() ? gameObject()->name() : name(),
                    main_.maxParticles, std::clamp(main_.maxParticles, 0, kMaxParticlesLimit));
    main_.maxParticles = std::clamp(main_.maxParticles, 0, kMaxParticlesLimit);
  }
  emission_.rateOverTime = finiteOr(emission_.rateOverTime, 0);
  for (Burst& b : emission_.bursts) {
    b.time = finiteOr(b.time, 0);
    b.count = std::max(0, b.count);
  }
  shape_.angle = std::isfinite(shape_.angle) ? std::clamp(shape_.angle, 0.0f, 180.0f) : 0.0f;
  shape_.radius = finiteOr(shape_.radius, 0);
}

template <class F>
void ParticleSystem::forEach(bool withChildren, F f) {
  f(*this);
  if (withChildren)
    for (ParticleSystem* child : childSystems()) f(*child);
}

// Covers all descendants but not this object itself. An explicit stack replaces recursion, and
// systems are listed as their parent is expanded: with children A and B, and A1 under A, the order
// is B, A, A1.
std::vector<ParticleSystem*> ParticleSystem::childSystems() const {
  std::vector<ParticleSystem*> out;
  if (!gameObject()) return out;
  std::vector<Transform*> pending{gameObject()->transform()};
  while (!pending.empty()) {
    Transform* t = pending.back();
    pending.pop_back();
    for (int i = t->childCount() - 1; i >= 0; --i) {
      Transform* child = t->GetChild(i);
      for (ParticleSystem* ps : child->gameObject()->GetComponents<ParticleSystem>()) out.push_back(ps);
      pending.push_back(child);
    }
  }
  return out;
}

// Leaves state_ and emitting_ alone; callers set them afterwards.
void ParticleSystem::restart() {
  particles_.clear();
  elapsed_ = 0;
  emitCarry_ = 0;
  // Small seeds make xorshift start with small, alike numbers: spread the seed's bits first.
  uint32_t z = randomSeed + 0x9e3779b9u;
  z = (z ^ (z >> 16)) * 0x85ebca6bu;
  z = (z ^ (z >> 13)) * 0xc2b2ae35u;
  z ^= z >> 16;
  // Xorshift never leaves zero, so a zero state would make every draw 0.
  random_ = z ? z : 1;
}

void ParticleSystem::Play(bool withChildren) {
  forEach(withChildren, [](ParticleSystem& ps) {
    // A paused system keeps its clock, particles and carry, which is also how playback goes on
    // after Simulate.
    if (ps.state_ == State::Paused) {
      ps.state_ = State::Playing;
      return;
    }
    if (ps.state_ == State::Playing) return;
    ps.sanitize();
    ps.restart();
    ps.state_ = State::Playing;
    ps.emitting_ = true;
  });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  forEach(withChildren, [behavior](ParticleSystem& ps) {
    ps.state_ = State::Stopped;
    ps.emitting_ = false;
    // Without clearing, living particles age out through Update, and IsAlive stays true until the
    // last is gone.
    if (behavior == StopBehavior::StopEmittingAndClear) ps.particles_.clear();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  forEach(withChildren, [](ParticleSystem& ps) { ps.state_ = State::Paused; });
}

void ParticleSystem::Clear(bool withChildren) {
  forEach(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restartFirst, bool fixedTimeStep) {
  if (!std::isfinite(t) || t < 0) {
    Debug::LogError("[ParticleSystem.Simulate] the time must be a finite number of seconds, not {0}", t);
    return;
  }
  t = std::min(t, kMaxSimulateSeconds);
  forEach(withChildren, [&](ParticleSystem& ps) {
    ps.sanitize();
    if (restartFirst || ps.state_ == State::Stopped) {
      ps.restart();
      ps.emitting_ = true;
    }
    ps.state_ = State::Playing;  // so that advance emits
    // A fast-forward longer than a particle lives needs no particles for all but its last stretch: every
    // particle of the start would be dead by the end. Jump over the rest of the time, emitting nothing.
    const float keep = ps.main_.startLifetime + kFixedStep;
    // With a lifetime of 2 s and t = 10, keep is 2.02: 7.98 s are skipped and the last 2.02 s are
    // stepped.
    float left = t;
    if (left > keep) {
      ps.particles_.clear();
      ps.skip(left - keep);
      left = keep;
    }
    if (fixedTimeStep) {
      // The tolerance drops the rounding remainder that repeated float subtraction can leave.
      while (left > 1e-6f) {
        float dt = std::min(kFixedStep, left);
        ps.advance(dt);
        left -= dt;
      }
    } else {
      ps.advance(left);
    }
    // A run that ended during the fast-forward stays Stopped.
    if (ps.state_ == State::Playing) ps.state_ = State::Paused;
  });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (isPlaying() || isPaused() || !particles_.empty()) return true;
  if (!withChildren) return false;
  // childSystems already reaches every depth, so each child answers for itself only.
  for (ParticleSystem* child : childSystems())
    if (child->IsAlive(false)) return true;
  return false;
}

// Stays 0 during the start delay. With delay 1, duration 5 and 12.5 s elapsed, a looping system
// gives 1.5 and any other 5.
float ParticleSystem::time() const {
  double t = std::max(0.0, elapsed_ - main_.startDelay);
  if (main_.loop) t = std::fmod(t, static_cast<double>(main_.duration));
  return static_cast<float>(std::min<double>(t, main_.duration));
}

void ParticleSystem::OnEnable() {
  if (main_.playOnAwake) Play(false);
}

void ParticleSystem::Update() {
  if (state_ == State::Paused || (state_ == State::Stopped && particles_.empty())) return;
  double dt = main_.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  advance(static_cast<float>(dt) * main_.simulationSpeed);
}

float ParticleSystem::random01() {
  // xorshift32: small, fast and the same on every machine
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  // The top 24 bits fit a float exactly, so the result is at least 0 and always below 1.
  return static_cast<float>(random_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::emit(int count) {
  // Only the free room is filled: with a maximum of 100 and 95 alive, a request for 10 emits 5.
  count = std::min(count, main_.maxParticles - particleCount());
  if (count <= 0) return;
  Transform* t = gameObject() ? gameObject()->transform() : nullptr;
  const glm::vec3 origin = t ? t->position() : glm::vec3(0.0f);
  const glm::quat rotation = t ? t->rotation() : glm::quat(1, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    Particle p;
    float along = (random01() * 2 - 1) * glm::radians(shape_.angle);
    // Replaces the angle drawn above, so a circle uses three random numbers per particle and other
    // shapes two. Changing the number of draws changes every later particle of a seed.
    if (shape_.type == ShapeType::Circle) along = random01() * 2 * glm::pi<float>();
    glm::vec3 dir = rotation * glm::vec3(-std::sin(along), std::cos(along), 0.0f);
    p.position = origin + dir * (shape_.radius * random01());
    p.velocity = dir * main_.startSpeed;
    p.lifetime = main_.startLifetime;
    p.size = main_.startSize;
    particles_.push_back(p);
  }
}

// Moves only the clock: bursts and random draws of the skipped time do not happen.
void ParticleSystem::skip(double dt) {
  if (state_ != State::Playing || !emitting_) return;
  elapsed_ += dt;
  emitCarry_ = 0;
  if (!main_.loop && elapsed_ - main_.startDelay >= main_.duration) {
    emitting_ = false;
    state_ = State::Stopped;
  }
}

void ParticleSystem::advance(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  const glm::vec3 gravity(0.0f, -main_.gravityModifier * 9.81f, 0.0f);
  size_t kept = 0;
  for (Particle& p : particles_) {
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    // Compacts in place, keeping the order; `kept` never passes the particle being read. New
    // particles are added after this loop, so they first move in the next step.
    particles_[kept++] = p;
  }
  particles_.resize(kept);

  if (state_ != State::Playing || !emitting_) return;
  const double before = elapsed_ - main_.startDelay;
  elapsed_ += dt;
  const double after = elapsed_ - main_.startDelay;
  if (after <= 0) return;
  const double duration = main_.duration;
  double from = std::max(0.0, before), to = after;
  if (!main_.loop) to = std::min(to, duration);
  if (to > from && emission_.enabled) {
    // More than the maximum cannot be emitted in one step: the carry never outgrows an int.
    emitCarry_ = std::min(emitCarry_ + emission_.rateOverTime * (to - from), static_cast<double>(kMaxParticlesLimit) + 1);
    // The fraction waits for later steps: at 30 per second and steps of 0.05 s, 1.5 emits 1 and
    // carries 0.5, then 2.0 emits 2.
    int n = static_cast<int>(emitCarry_);
    emitCarry_ -= n;
    // Bursts whose time falls in (from, to] of any cycle that interval touches.
    const double firstCycle = std::floor(from / duration), lastCycle = std::floor(to / duration);
    for (double cycle = firstCycle; cycle <= lastCycle && cycle - firstCycle < 2; ++cycle)
      for (const Burst& b : emission_.bursts) {
        double at = cycle * duration + b.time;
        // The open start keeps adjoining steps from firing a burst twice; the extra case lets a
        // burst at time 0 fire in the first step. With duration 5 and a burst at 1, the step from
        // 5.9 to 6.1 fires it at 6.
        if ((at > from || (at == 0 && from == 0)) && at <= to) n = std::min(n + b.count, kMaxParticlesLimit);
      }
    emit(n);
  }
  // Checked after emitting, so the last step still emits its share up to the duration.
  if (!main_.loop && after >= duration) {
    emitting_ = false;
    state_ = State::Stopped;  // the particles still alive live on
  }
}

}  // namespace engine
