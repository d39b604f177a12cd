// `require` throughput through the checklist-based script loader (checklist look-up, file read,
// descrambling, compile), beside Lua's own file searcher reading the same modules as plain files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pack/PackContent.h"
#include "platform/engine/Application.h"
#include "platform/luavm/Env.h"
#include "shell/assets/XLoader.h"
#include "shell/lua/LuaFileLoader.h"

namespace {

namespace fs = std::filesystem;
constexpr int kModules = 200;

// A content project of kModules modules of a typical size, packed once for every case.
struct Content {
  fs::path root = fs::temp_directory_path() / "gameshell-require-bench";
  Content() {
    fs::remove_all(root);
    fs::create_directories(root / "src/lua/game");
    std::ofstream(root / "src/content.json") << R"({"version": 1, "bundleRules": []})";
    for (int i = 0; i < kModules; ++i) {
      std::ofstream lua(root / "src/lua/game" / ("m" + std::to_string(i) + ".lua"));
      lua << "local M = {}\n";
      for (int f = 0; f < 20; ++f)
        lua << "function M.f" << f << "(a, b)\n  local t = {}\n  for i = 1, a do t[i] = i * b end\n  return t\nend\n";
      lua << "return M\n";
    }
    if (!pack::packContent((root / "src").string(), (root / "out").string()).ok()) std::abort();
    engine::Application::setStreamingAssetsPath((root / "out/package").string());
    engine::Application::setPersistentDataPath((root / "data").string());
    shell::XLoader::Initialize(false);
  }
  ~Content() { fs::remove_all(root); }
};

Content& content() {
  static Content c;
  return c;
}

// Requires every module once per round, forgetting it first so each require loads anew.
void requireAll(benchmark::State& state, luavm::Env& env) {
  auto round = R"(
    for i = 0, )" + std::to_string(kModules - 1) + R"( do
      local name = "game.m" .. i
      package.loaded[name] = nil
      require(name)
    end)";
  for (auto _ : state) {
    if (!env.doString(round, "bench")) state.SkipWithError("require failed");
  }
  state.SetItemsProcessed(state.iterations() * kModules);
}

void ChecklistLoader(benchmark::State& state) {
  content();
  auto env = luavm::Env::create();
  env->addLoader([](const std::string& name) { return shell::LuaFileLoader::Load(name); });
  requireAll(state, *env);
}

void PlainFileSearcher(benchmark::State& state) {
  auto& c = content();
  auto env = luavm::Env::create();
  env->doString("package.path = '" + (c.root / "src/lua").string() + "/?.lua'", "bench");
  requireAll(state, *env);
}

}  // namespace

BENCHMARK(ChecklistLoader)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainFileSearcher)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
