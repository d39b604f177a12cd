// Generating and recycling 10,000 effects of one path through EffectMgr's pool against instantiating the
// same template fresh (with its Effect component) and destroying it, side by side in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "Samples.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/testing/World.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "shell/fx/Effect.h"
#include "shell/fx/EffectConfig.h"
#include "shell/fx/EffectMgr.h"

namespace {

// Both benchmarks make this many effects in one timed pass before they release the first. The pool
// case asks for them by path and gives them back by gid, the fresh case clones the template and
// destroys the clones, and main compares the two medians.
constexpr int kEffects = 10000;
constexpr const char* kPath = "fx/spark.effect";

// An effect template as content makes them: a root and two children, each with particles and a renderer.
std::shared_ptr<engine::GameObject> makeTemplate() {
  // The root gets particles but no renderer, so one template is three objects with three particle
  // systems and two renderers.
  auto root = engine::GameObject::CreateDetached("spark");
  for (const char* name : {"core", "glow"}) {
    auto child = engine::GameObject::CreateDetached(name);
    child->AddComponent<engine::ParticleSystem>();
    child->AddComponent<render::ParticleSystemRenderer>();
    child->transform()->SetParent(root->transform(), false);
  }
  root->AddComponent<engine::ParticleSystem>();
  return root;
}

// At file scope because main reads them after the benchmark functions have returned.
fxbench::Samples pooled, fresh;

void PoolGenerateAndRecycle(benchmark::State& state) {
  engine::testing::World world;
  shell::EffectMgr::reset();
  auto config = std::make_shared<shell::EffectConfig>("spark");
  config->prefab = makeTemplate();
  auto entry = std::make_shared<shell::EffectMgr::XEffectCache>();
  entry->effectPath = kPath;
  entry->config = config;
  shell::EffectMgr& mgr = shell::EffectMgr::Instance();
  // Registered by hand under the same path that Generate is given, with the prefab already in its
  // config.
  mgr._cacheList.push_back(entry);
  mgr.objectContainer = engine::refOf(engine::GameObject::Create("Effects"));
  std::vector<int32_t> ids;
  ids.reserve(kEffects);
  // The manager is reset only before and after this loop, so what one pass leaves in the pool is
  // there for the next.
  for (auto _ : state) {
    pooled.time([&] {
      ids.clear();
      for (int i = 0; i < kEffects; ++i)
        shell::EffectMgr::Generate(nullptr, kPath, -1, 0, [&](shell::Effect* e) { ids.push_back(e->gid); });
      // Releases just the ids that the callbacks have delivered by now.
      for (int32_t id : ids) shell::EffectMgr::Destroy(id);
    });
  }
  shell::EffectMgr::reset();
}

void FreshInstantiateAndDestroy(benchmark::State& state) {
  engine::testing::World world;
  auto templ = makeTemplate();
  std::vector<engine::GameObject*> made;
  made.reserve(kEffects);
  for (auto _ : state) {
    fresh.time([&] {
      made.clear();
      for (int i = 0; i < kEffects; ++i) {
        auto* go = engine::GameObject::Instantiate(*templ);
        // The template carries no Effect, so adding one belongs to the cost of a fresh effect.
        go->AddComponent<shell::Effect>();
        made.push_back(go);
      }
      for (auto* go : made) engine::Object::DestroyImmediate(go);
      // Inside the timed block, so destruction still pending is charged to the pass that caused
      // it.
      engine::Object::flushPendingDestroys();
    });
  }
}

BENCHMARK(PoolGenerateAndRecycle)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(FreshInstantiateAndDestroy)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // A ratio above 1 means the pool is faster: medians of 30 ms fresh and 10 ms pooled print 3.00.
  std::printf("10,000 effects, pool: %.1f / %.1f / %.1f ms, fresh: %.1f / %.1f / %.1f ms (min/median/max); "
              "fresh / pool (medians) = %.2f\n",
              1e3 * pooled.min(), 1e3 * pooled.median(), 1e3 * pooled.max(), 1e3 * fresh.min(), 1e3 * fresh.median(),
              1e3 * fresh.max(), fresh.median() / pooled.median());
  return 0;
}
