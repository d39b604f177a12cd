// One frame of 10,000 live particles: simulated (aging, moving, emitting what died) and drawn as sprites
// into a 1080x1920 screen by an orthographic camera.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Samples.h"
#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/Renderer.h"

namespace {

// Times single engine steps with a full particle system and prints the spread of the frame times.
// The benchmark body sets up the scene, runs it once untimed, then lets `frames` time each further
// step; main prints from `frames` after the run. It is a global because the library calls the
// benchmark function itself, which has no other way to hand its samples to main.
fxbench::Samples frames;

void TenThousandParticlesOneFrame(benchmark::State& state) {
  engine::testing::World world;
  engine::Screen::setResolution(1080, 1920);
  render::Renderer::reset();
  render::Renderer::install();
  auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
  // 1920 pixels over 2 * 9.6 units of height give the 100, so a sprite of 0.08 units starts 8
  // pixels wide.
  camera->setOrthographicSize(9.6f);  // 100 pixels per unit
  camera->setClearFlags(engine::CameraClearFlags::SolidColor);
  auto* go = engine::GameObject::Create("Fountain");
  auto* ps = go->AddComponent<engine::ParticleSystem>();
  ps->main().maxParticles = 10000;
  ps->main().startLifetime = 4;
  ps->main().startSpeed = 2;
  ps->main().startSize = 0.08f;
  ps->main().startColor = {1, 0.6f, 0.2f, 1};
  ps->main().endColor = {1, 0.2f, 0.1f, 0};
  ps->main().gravityModifier = 0.1f;
  ps->shape().type = engine::ParticleSystem::ShapeType::Circle;
  // 2500 a second times a lifetime of 4 s replaces the 10,000 as they die; the burst at time 0
  // supplies them at once.
  ps->emission().rateOverTime = 2500;
  ps->emission().bursts = {{0, 10000}};
  go->AddComponent<render::ParticleSystemRenderer>();
  ps->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
  ps->Play();
  // Untimed, so the burst and the first-use costs stay out of the samples.
  world.step(2);
  for (auto _ : state) frames.time([&] { world.step(); });
  state.counters["particles"] = ps->particleCount();
  render::Renderer::uninstall();
}
// The fixed count skips the library's search for an iteration count, whose trial runs would also
// add to `frames`.
BENCHMARK(TenThousandParticlesOneFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("10,000 particles simulated and drawn, 1080x1920: %.2f / %.2f / %.2f ms a frame (min/median/max)\n",
              1e3 * frames.min(), 1e3 * frames.median(), 1e3 * frames.max());
  return 0;
}
