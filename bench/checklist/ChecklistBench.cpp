// Checklist load (parse and indexes) at 1k, 10k, 100k and 1M records, diff and save up to 100k, the
// checklist part of the boot (XLoader.Initialize(false): one read of the shipped file, the load, the
// bundle table; then the teardown at exit) with 0, 10k, 100k and 1M records, and side by side a raw
// simdjson DOM parse of the same 100k and 1M documents and RapidJSON's SAX reader alone. At the end it
// prints the load/simdjson and boot/load ratios and the boot's peak memory against the file's size,
// measured in a fresh process of this program (--boot-peak FOLDER).
#include <benchmark/benchmark.h>
#include <rapidjson/reader.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/BundleRuntimeManager.h"
#include "shell/assets/XChecklist.h"
#include "shell/assets/XLoader.h"
#include "support/RecordingReporter.h"

#ifdef GS_BOOT_FIXTURE
#include "platform/engine/SceneManager.h"
#include "platform/engine/testing/World.h"
#include "shell/boot/BuiltInScenes.h"
#include "shell/boot/Game.h"
#endif

#ifdef GS_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace {

using shell::XChecklist;

// A document shaped like a real game's: a little over half scripts, two fifths bundles (most with
// dependencies), a few scenes and sprite atlases, and a short list of pack rules.
std::string makeDocument(int records, std::uint32_t seed = 1) {
  static const char* Categories[] = {"ui_prefabs", "ui_textures", "effects", "models_heroes", "models_monsters",
                                     "audio_bgm", "audio_sfx", "scene", "config", "spriteatlas"};
  static const char* Words[] = {"login", "battle", "hero", "shop", "mail", "guild", "chat", "skill", "bag", "map"};
  std::mt19937 random(seed);
  XChecklist::XChecklistConfig config;
  config.version = 20240101;
  int bundles = records * 40 / 100;
  int scenes = records * 2 / 100;
  int packs = records * 3 / 100;
  int scripts = records - bundles - scenes - packs;
  for (int i = 0; i < scripts; ++i) {
    auto script = std::make_shared<XChecklist::Script>();
    script->name = shell::AssetKit::Md5Sum("game.modules." + std::string(Words[i % 10]) + "." + std::to_string(i));
    script->checksum = random();
    script->location = XChecklist::Location::Streaming;
    script->size = 500 + random() % 60000;
    config.scripts.push_back(script);
  }
  for (int i = 0; i < bundles; ++i) {
    auto bundle = std::make_shared<XChecklist::Bundle>();
    bundle->name = std::string("assets_bundledres_") + Categories[random() % 10] + "_" + Words[random() % 10] + "_" +
                   std::to_string(i);
    bundle->checksum = random();
    bundle->location = i % 7 == 0 ? XChecklist::Location::Data : XChecklist::Location::Streaming;
    bundle->size = 2000 + random() % 4'000'000;
    bundle->cacheType = static_cast<XChecklist::CacheType>(random() % 3);
    if (i > 0 && random() % 10 < 7) {
      bundle->dependencies.emplace();
      for (std::uint32_t d = 0, n = 1 + random() % 3; d < n; ++d)
        bundle->dependencies->push_back(config.bundles[random() % config.bundles.size()]->name);
    }
    config.bundles.push_back(bundle);
  }
  for (int i = 0; i < scenes; ++i) {
    auto scene = std::make_shared<XChecklist::SceneRecord>();
    scene->name = "Scene_" + std::to_string(i);
    scene->inBundle = "assets_bundledres_scene_scene_" + std::to_string(i);
    config.scenes.push_back(scene);
  }
  for (int i = 0; i < packs; ++i) {
    auto pack = std::make_shared<XChecklist::SpritePack>();
    pack->name = "atlas_" + std::to_string(i);
    pack->realName = "Assets/BundledRes/spriteatlas/atlas_" + std::to_string(i) + ".spriteatlas";
    pack->packable = std::vector<std::string>{"Assets/ArtRes/Images/atlas_" + std::to_string(i),
                                              "Assets/ArtRes/Images/shared/icon_" + std::to_string(i) + ".png"};
    config.spritePacks.push_back(pack);
  }
  for (int i = 0; i < 20; ++i)
    config.bundleRules.push_back(std::make_shared<XChecklist::BundlePackRule>(
        std::string("assets/bundledres/") + Categories[i % 10] + "/" + std::to_string(i),
        static_cast<XChecklist::BundlePackRuleDefine>(i % 3)));
  return config.ToJson(false);
}

const std::string& document(int records) {
  static std::map<int, std::string> documents;
  auto& text = documents[records];
  if (text.empty()) text = makeDocument(records);
  return text;
}

void Load(benchmark::State& state) {
  const std::string& text = document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = text;  // the loader moves the file's text in; the copy is not part of the load
    state.ResumeTiming();
    auto checklist = XChecklist::CreateFromData(std::move(copy));
    if (!checklist) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(checklist);
    state.PauseTiming();
    checklist.reset();  // freeing the records is not part of the load either
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

// The part of the load that reads the document into records, without the indexes.
void Parse(benchmark::State& state) {
  const std::string& text = document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = text;
    state.ResumeTiming();
    auto config = XChecklist::XChecklistConfig::Parse(std::move(copy));
    if (!config) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(config);
    state.PauseTiming();
    config.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// A package folder whose shipped checklist has `records` records (0: an empty checklist).
const std::string& packageFolder(int records) {
  static std::map<int, std::string> folders;
  auto& folder = folders[records];
  if (folder.empty()) {
    folder = (std::filesystem::temp_directory_path() / ("checklist_bench_package_" + std::to_string(records))).string();
    std::filesystem::create_directories(folder);
    const std::string text = records == 0 ? XChecklist::CreateEmpty()->ToConfig().ToJson(false) : document(records);
    if (!engine::files::writeAtomic(folder + "/checklist", text)) std::abort();
  }
  return folder;
}

void removePackageFolders() {
  for (int records : {0, 10'000, 100'000, 1'000'000}) {
    for (const char* kind : {"checklist_bench_package_", "checklist_bench_boot_"})
      std::filesystem::remove_all(std::filesystem::temp_directory_path() / (kind + std::to_string(records)));
  }
}

// What the boot does with the shipped checklist, and what the exit does with it.
void bootOnce() {
  shell::XLoader::Initialize(false);
  if (!shell::XLoader::CurrentCheckList) std::abort();
}
void teardown() {
  shell::XLoader::CurrentCheckList = nullptr;
  shell::BundleRuntimeManager::Instance().Initialize();
}

void Boot(benchmark::State& state) {
  engine::Application::setStreamingAssetsPath(packageFolder(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    bootOnce();
    teardown();
  }
}

#ifdef GS_BOOT_FIXTURE
// The packed boot fixture's package with `records` generated records added to its shipped checklist.
const std::string& bootPackage(int records) {
  static std::map<int, std::string> folders;
  auto& folder = folders[records];
  if (folder.empty()) {
    folder = (std::filesystem::temp_directory_path() / ("checklist_bench_boot_" + std::to_string(records))).string();
    std::filesystem::remove_all(folder);
    std::filesystem::copy(GS_BOOT_FIXTURE, folder, std::filesystem::copy_options::recursive);
    auto shipped = XChecklist::XChecklistConfig::Parse(engine::files::read(folder + "/checklist").value_or(""));
    if (!shipped) std::abort();
    if (records > 0) {
      auto more = XChecklist::XChecklistConfig::Parse(document(records));
      shipped->bundles.insert(shipped->bundles.end(), more->bundles.begin(), more->bundles.end());
      shipped->scripts.insert(shipped->scripts.end(), more->scripts.begin(), more->scripts.end());
    }
    if (!engine::files::writeAtomic(folder + "/checklist", shipped->ToJson(false))) std::abort();
  }
  return folder;
}

// The shell's whole boot ("Loader": preferences, the shipped checklist, the Lua environment and the
// entry module required through the checklist) and its teardown, on the boot fixture.
bool gameBootOnce(engine::testing::World& world) {
  engine::SceneManager::LoadScene("Loader");
  world.step(2);
  bool booted = shell::Game::currentLuaEnv != nullptr;
  shell::Game::Cleanup();
  shell::Game::shutdown();
  teardown();
  return booted;
}

void GameBoot(benchmark::State& state) {
  engine::testing::World world;
  engine::Application::setStreamingAssetsPath(bootPackage(static_cast<int>(state.range(0))));
  shell::registerBuiltInScenes();
  for (auto _ : state) {
    if (!gameBootOnce(world)) state.SkipWithError("the boot failed");
  }
}
BENCHMARK(GameBoot)->Arg(0)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
#endif

void Diff(benchmark::State& state) {
  int records = static_cast<int>(state.range(0));
  auto local = XChecklist::CreateFromData(document(records));
  auto remote = XChecklist::XChecklistConfig::Parse(document(records));
  std::mt19937 random(3);
  for (auto& bundle : remote->bundles)
    if (random() % 10 == 0) bundle->checksum ^= 1;  // a tenth of the files changed
  for (auto& script : remote->scripts)
    if (random() % 10 == 0) script->checksum ^= 1;
  std::size_t listed = 0;
  for (auto _ : state) {
    auto diffs = local->GenerateFileDiff(*remote);
    listed = diffs.size();
    benchmark::DoNotOptimize(diffs);
  }
  state.counters["listed"] = static_cast<double>(listed);
}

void Save(benchmark::State& state) {
  auto checklist = XChecklist::CreateFromData(document(static_cast<int>(state.range(0))));
  auto path = (std::filesystem::temp_directory_path() / "checklist_bench_save").string();
  for (auto _ : state) {
    if (!checklist->Save(path, false)) state.SkipWithError("save failed");
  }
  std::filesystem::remove(path);
}

void Serialize(benchmark::State& state) {
  auto checklist = XChecklist::CreateFromData(document(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(checklist->ToConfig().ToJson(false));
}

// RapidJSON's in-place SAX reader over the same text with a handler that keeps nothing: the floor
// under Load, which uses that reader.
struct IgnoringHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, IgnoringHandler> {};

void RapidJsonSaxOnly(benchmark::State& state) {
  const std::string& text = document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = text;
    state.ResumeTiming();
    rapidjson::InsituStringStream stream(copy.data());
    rapidjson::Reader reader;
    IgnoringHandler handler;
    if (!reader.Parse<rapidjson::kParseInsituFlag>(stream, handler)) state.SkipWithError("parse failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(RapidJsonSaxOnly)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

#ifdef GS_HAVE_SIMDJSON
void SimdjsonDomParse(benchmark::State& state) {
  const std::string& text = document(static_cast<int>(state.range(0)));
  simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) state.SkipWithError("simdjson failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(SimdjsonDomParse)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(Load)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Boot)->Arg(0)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Parse)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Diff)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Serialize)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// kB of a line ("VmHWM:", "VmRSS:") of /proc/self/status.
long statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

// In a fresh process: the memory that one boot from FOLDER adds at its peak, in bytes (the whole boot
// where the boot fixture is there, else the checklist part).
int measureBootPeak(const char* folder) {
#ifdef GS_BOOT_FIXTURE
  engine::testing::World world;
  shell::registerBuiltInScenes();
#endif
  engine::Application::setStreamingAssetsPath(folder);
  const long before = statusKb("VmRSS:");
#ifdef GS_BOOT_FIXTURE
  engine::SceneManager::LoadScene("Loader");
  world.step(2);
  if (!shell::Game::currentLuaEnv) return 1;
#else
  bootOnce();
#endif
  const long peak = statusKb("VmHWM:");
  std::printf("%ld\n", (peak - before) * 1024);
  return 0;
}

long bootPeakBytes(const char* program, int records) {
#ifdef GS_BOOT_FIXTURE
  const std::string& folder = bootPackage(records);
#else
  const std::string& folder = packageFolder(records);
#endif
  std::string command = std::string(program) + " --boot-peak " + folder;
  FILE* child = ::popen(command.c_str(), "r");
  if (!child) return -1;
  long bytes = -1;
  if (std::fscanf(child, "%ld", &bytes) != 1) bytes = -1;
  ::pclose(child);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Debug::setConsoleOutput(false);
  if (argc == 3 && std::strcmp(argv[1], "--boot-peak") == 0) return measureBootPeak(argv[2]);
  benchmark::Initialize(&argc, argv);
  bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (int records : {100'000, 1'000'000}) {
    const std::string n = std::to_string(records);
    double load = reporter.Find("Load/" + n);
    double simdjson = reporter.Find("SimdjsonDomParse/" + n);
    double saxOnly = reporter.Find("RapidJsonSaxOnly/" + n);
    const double megabytes = static_cast<double>(document(records).size()) / 1e6;
    if (load > 0 && simdjson > 0) {
      std::printf("load of %s records (%.1f MB) / simdjson DOM parse of the same text: %.2fx (goal <= 2x)\n",
                  n.c_str(), megabytes, load / simdjson);
      if (saxOnly > 0) std::printf("  RapidJSON SAX alone / simdjson DOM parse: %.2fx\n", saxOnly / simdjson);
    }
  }
  double load = reporter.Find("Load/1000000");
  for (const char* kind : {"Boot", "GameBoot"}) {
    double boot = reporter.Find(std::string(kind) + "/1000000");
    if (boot > 0 && load > 0) {
      std::printf("%s with 1M records (with teardown) / load alone: %.2fx (goal <= 1.5x); with none %.3f ms\n", kind,
                  boot / load, reporter.Find(std::string(kind) + "/0"));
    }
  }
  if (reporter.Find("Boot/1000000") > 0 || reporter.Find("GameBoot/1000000") > 0) {
    const long peak = bootPeakBytes(argv[0], 1'000'000);
    const double file = static_cast<double>(document(1'000'000).size());
    if (peak > 0)
      std::printf("boot with 1M records: peak memory %.1f MB / file %.1f MB: %.2fx (goal <= 1.5x)\n", peak / 1e6,
                  file / 1e6, peak / file);
  }
  removePackageFolders();
  benchmark::Shutdown();
  return 0;
}
