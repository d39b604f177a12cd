// Cutting the back faces out of a mesh of 1,000,000 triangles against copying its arrays into a new mesh
// (the least a cut must do: read every array and make a mesh of the result). Prints min/median/max of
// the repetitions and the ratio of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/assets/Mesh.h"
#include "platform/engine/Debug.h"
#include "support/RepetitionReporter.h"
#include "shell/ui/BackfaceTrilCutter.h"

namespace {

constexpr int kSide = 708;  // 707 x 707 quads: 999,698 triangles

// A wavy grid: about half its triangles lean towards -z.
const engine::Mesh& grid() {
  static const std::shared_ptr<engine::Mesh> mesh = [] {
    engine::MeshData d;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const float a = static_cast<float>(x) * 0.3f, b = static_cast<float>(y) * 0.2f;
        d.vertices.push_back({x, y, std::sin(a) + std::cos(b)});
        d.normals.push_back(glm::normalize(glm::vec3(-0.3f * std::cos(a), 0.2f * std::sin(b), std::cos(a + b) > 0 ? -1 : 1)));
        d.uv[0].push_back({x / float(kSide), y / float(kSide)});
        d.uv[1].push_back({0, 0});
      }
    d.subMeshes.emplace_back();
    auto& t = d.subMeshes[0];
    for (int y = 0; y + 1 < kSide; ++y)
      for (int x = 0; x + 1 < kSide; ++x) {
        const int i = y * kSide + x;
        for (int k : {i, i + 1, i + kSide, i + 1, i + kSide + 1, i + kSide}) t.push_back(k);
      }
    auto m = std::make_shared<engine::Mesh>("grid");
    m->setData(std::move(d));
    return m;
  }();
  return *mesh;
}

void Cut1M(benchmark::State& state) {
  const engine::Mesh& mesh = grid();
  const glm::vec3 direction = shell::BackfaceTrilCutter::directionOf({0, 180, 0});
  size_t kept = 0;
  for (auto _ : state) {
    auto cut = shell::BackfaceTrilCutter::Cut(mesh, glm::quat(1, 0, 0, 0), direction);
    kept = cut->triangles(0).size() / 3;
    benchmark::DoNotOptimize(cut.get());
  }
  state.counters["kept"] = static_cast<double>(kept);
}

// The rival: the same arrays copied into a new mesh, unchanged.
void CopyArrays1M(benchmark::State& state) {
  const engine::Mesh& mesh = grid();
  for (auto _ : state) {
    const engine::MeshData& in = mesh.data();
    engine::MeshData out;
    out.vertices = in.vertices;
    out.normals = in.normals;
    out.uv[0] = in.uv[0];
    out.uv[1] = in.uv[1];
    out.subMeshes = {in.subMeshes[0]};
    auto copy = std::make_shared<engine::Mesh>("copy");
    copy->setData(std::move(out));
    benchmark::DoNotOptimize(copy.get());
  }
}

BENCHMARK(Cut1M)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyArrays1M)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  engine::Debug::setConsoleOutput(false);
  bench::RepetitionReporter reporter;
  bench::runRepeated(argc, argv, reporter, "ms");
  const double cut = reporter.median("Cut1M"), copy = reporter.median("CopyArrays1M");
  if (cut > 0 && copy > 0) std::printf("cut of 1,000,000 triangles / copying the arrays: %.2fx\n", cut / copy);
  benchmark::Shutdown();
  return 0;
}
