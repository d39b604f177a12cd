/*
 * Tests particle systems frame by frame in a small test world: emission, limits, repeatability,
 * control of children and drawing. Each test makes its systems with make(), which hands them over
 * stopped and empty, sets their modules, plays them and then advances world_ by whole frames.
 * Expected counts follow from the number of steps, so changing the frame length or adding a step
 * changes them. The drawing test also uses the renderer's static state, which it resets before and
 * after.
 */
#include "platform/engine/ParticleSystem.h"

#include <gtest/gtest.h>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/testing/World.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/Renderer.h"
#include "support/ImageCompare.h"
#include "support/LogCapture.h"

namespace {

using engine::ParticleSystem;

// Frames of 1/64 s add up exactly, so emission counts are exact.
class ParticleSystemTest : public ::testing::Test {
 protected:
  // Returns a system that is stopped and holds no particles. AddComponent has already started it
  // by the time playOnAwake can be turned off, so the explicit stop is needed as well; without it,
  // particles from creation would spoil the counts.
  ParticleSystem* make(const std::string& name, engine::Transform* parent = nullptr) {
    auto* go = engine::GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent, false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main().playOnAwake = false;
    ps->Stop(false, ParticleSystem::StopBehavior::StopEmittingAndClear);  // it played on creation
    return ps;
  }
  engine::testing::World world_{1.0 / 64};
};

TEST_F(ParticleSystemTest, EmitsByRateAndBurstsThenDiesAfterItsDuration) {
  ParticleSystem* ps = make("Sparks");
  // Lasting 1 s without looping, the system ends at frame 64. The lifetime of 0.75 s is long
  // enough that no particle has died when the second count is taken at 0.5 s.
  ps->main().duration = 1;
  ps->main().loop = false;
  ps->main().startLifetime = 0.75f;
  ps->emission().rateOverTime = 10;
  ps->emission().bursts = {{0, 5}, {0.5f, 3}};
  ps->Play();
  // One frame gives the rate only 10/64 of a particle, so the five are those of the burst at time
  // 0.
  world_.step();
  EXPECT_EQ(ps->particleCount(), 5);
  world_.step(31);  // 0.5 s: five from the rate, three from the second burst
  EXPECT_EQ(ps->particleCount(), 13);
  // Frame 64 is 1 s, the end of the duration. Particles emitted shortly before it are still alive.
  world_.step(32);
  EXPECT_FALSE(ps->isPlaying()) << "its duration is over";
  EXPECT_TRUE(ps->IsAlive()) << "its last particles still live";
  // 48 frames are 0.75 s, one full lifetime after emission ended, so even the youngest particle is
  // gone.
  world_.step(48);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, TheMaximumHoldsEvenWhenMillionsAreAskedFor) {
  testsupport::LogCapture log;
  ParticleSystem* ps = make("Flood");
  ps->main().maxParticles = 50;
  // At this rate a single frame asks for more than 15 million particles, so the limit must hold
  // inside a frame and not just between frames.
  ps->emission().rateOverTime = 1e9f;
  ps->Play();
  world_.step(3);
  EXPECT_EQ(ps->particleCount(), 50);
  ps->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  // Above the hard limit: the system holds the value to kMaxParticlesLimit and logs an error,
  // rather than trying to hold five million.
  ps->main().maxParticles = 5'000'000;
  ps->Play();
  world_.step();
  EXPECT_EQ(ps->particleCount(), ParticleSystem::kMaxParticlesLimit);
  EXPECT_TRUE(log.containsError("maxParticles 5000000 is held to 100000"));
  // Each count just fits a 32-bit int, whose maximum is 2,147,483,647; the sum of the two does
  // not, so adding them up without care would overflow.
  ps->emission().bursts = {{0.5f, 2'000'000'000}, {0.6f, 2'000'000'000}};
  ps->main().simulationSpeed = 1e9f;  // one frame spans years of bursts and rate
  world_.step(2);
  EXPECT_EQ(ps->particleCount(), ParticleSystem::kMaxParticlesLimit);
  ps->Simulate(1e6f);  // held to ten minutes, and only its last lifetime simulated
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_LE(ps->particleCount(), ParticleSystem::kMaxParticlesLimit);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticlesAndSimulateMatchesFrames) {
  // Both systems get the same seed and settings, so any difference between them comes from how
  // time is advanced.
  auto setUp = [&](const char* name) {
    ParticleSystem* ps = make(name);
    ps->randomSeed = 7;
    ps->shape().radius = 2;
    ps->main().gravityModifier = 0.5f;
    return ps;
  };
  ParticleSystem* stepped = setUp("Stepped");
  ParticleSystem* simulated = setUp("Simulated");
  stepped->Play();
  world_.step(64);
  // Leaves particles behind on purpose, so that the restart on the next line has something to
  // clear.
  simulated->Simulate(1.0f, true, true, false);
  simulated->Simulate(0.0f, true, true, false);  // restarting with no time leaves it empty
  EXPECT_EQ(simulated->particleCount(), 0);
  // The third argument is false here, so each call continues from the last. 64 calls of 1/64 s
  // match the 64 frames of the stepped system.
  for (int i = 0; i < 64; ++i) simulated->Simulate(1.0f / 64, true, false, false);
  EXPECT_TRUE(simulated->isPaused());
  ASSERT_EQ(stepped->particleCount(), simulated->particleCount());
  // Guards against a comparison of two empty or nearly empty systems, which would pass without
  // proving much.
  ASSERT_GT(stepped->particleCount(), 5);
  for (int i = 0; i < stepped->particleCount(); ++i) {
    EXPECT_NEAR(stepped->particles()[i].position.x, simulated->particles()[i].position.x, 1e-4) << i;
    EXPECT_NEAR(stepped->particles()[i].position.y, simulated->particles()[i].position.y, 1e-4) << i;
  }
  // These frames would move time() past 1 if the simulated system were playing. The exact
  // comparison works because 1/64 has no rounding error in binary.
  world_.step(5);
  EXPECT_EQ(simulated->time(), 1.0f) << "a simulated system stays paused";
}

TEST_F(ParticleSystemTest, ChildrenFollowAndStopPauseAndUnscaledTimeBehave) {
  ParticleSystem* parent = make("Parent");
  ParticleSystem* child = make("Child", parent->transform());
  parent->Play();
  EXPECT_TRUE(child->isPlaying());
  world_.step(10);
  // Taken just before the pause: ten more frames must neither add a particle nor let one die.
  int alive = child->particleCount();
  parent->Pause();
  world_.step(10);
  EXPECT_EQ(child->particleCount(), alive);
  parent->Stop(false);
  EXPECT_TRUE(child->isPaused()) << "without children only the parent stops";
  parent->Stop();
  EXPECT_FALSE(child->isPlaying());
  EXPECT_TRUE(child->IsAlive()) << "stopping keeps the particles";
  // Clears the parent first, so that its count of 0 under a time scale of 0 below shows that
  // nothing was emitted.
  parent->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
  EXPECT_FALSE(parent->IsAlive());

  engine::Time::setTimeScale(0);
  ParticleSystem* hud = make("Hud");
  hud->main().useUnscaledTime = true;
  hud->Play();
  parent->Play();
  world_.step(10);
  EXPECT_GT(hud->particleCount(), 0);
  EXPECT_EQ(parent->particleCount(), 0) << "game time stands still";
}

TEST_F(ParticleSystemTest, TheRendererDrawsEachParticleAsASpriteInItsCamera) {
  engine::Screen::setResolution(16, 16);
  render::Renderer::reset();
  auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
  // The size is half the height of the view: 16 units on 16 pixels. The dot at (3, 3) is therefore
  // centred on 8 + 3 = 11 and, being 4 wide, covers pixels 9 to 12, which leaves (4, 4) black.
  camera->setOrthographicSize(8);  // one pixel per unit, world origin at the centre
  camera->setClearFlags(engine::CameraClearFlags::SolidColor);
  camera->setBackgroundColor(engine::Color::black());
  ParticleSystem* ps = make("Dot");
  // Without speed the dot stays where its transform is, and the single burst with no rate makes it
  // the only particle.
  ps->main().startSpeed = 0;
  ps->main().startSize = 4;
  ps->main().startColor = {1, 0, 0, 1};
  ps->main().endColor = {1, 0, 0, 0};
  ps->emission().rateOverTime = 0;
  ps->emission().bursts = {{0, 1}};
  ps->transform()->setPosition({3, 3, 0});
  auto* renderer = ps->gameObject()->AddComponent<render::ParticleSystemRenderer>();
  ps->Play();
  world_.step();
  render::Renderer::renderFrame();
  EXPECT_EQ(testsupport::rgbaAt(render::Renderer::screen(), 11, 11), 0xff0000ffu);
  EXPECT_EQ(testsupport::rgbaAt(render::Renderer::screen(), 4, 4), 0x000000ffu);
  // No frame is stepped from here on, so the same particle is drawn or left out purely by the
  // renderer's settings.
  renderer->setEnabled(false);
  render::Renderer::renderFrame();
  EXPECT_EQ(testsupport::rgbaAt(render::Renderer::screen(), 11, 11), 0x000000ffu);
  renderer->setScreenOverlay(true);  // world units are screen pixels: (3, 3) is near the corner
  renderer->setEnabled(true);
  render::Renderer::renderFrame();
  EXPECT_EQ(testsupport::rgbaAt(render::Renderer::screen(), 3, 3), 0xff0000ffu);
  EXPECT_EQ(testsupport::rgbaAt(render::Renderer::screen(), 11, 11), 0x000000ffu);
  render::Renderer::reset();
}

}  // namespace
