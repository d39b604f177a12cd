// Checklist load (parse and indexes), diff and save at 1k, 10k and 100k records, and side by side a raw
// simdjson DOM parse of the same 100k-record document and RapidJSON's SAX reader alone; prints the
// load/simdjson ratio at the end.
#include <benchmark/benchmark.h>
#include <rapidjson/reader.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "platform/engine/Debug.h"
#include "shell/assets/AssetKit.h"
#include "shell/assets/XChecklist.h"
#include "support/RecordingReporter.h"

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
BENCHMARK(RapidJsonSaxOnly)->Arg(100'000)->Unit(benchmark::kMillisecond);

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
BENCHMARK(SimdjsonDomParse)->Arg(100'000)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(Load)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Parse)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Diff)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Serialize)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  engine::Debug::setConsoleOutput(false);
  benchmark::Initialize(&argc, argv);
  bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double load = reporter.Find("Load/100000");
  double simdjson = reporter.Find("SimdjsonDomParse/100000");
  double saxOnly = reporter.Find("RapidJsonSaxOnly/100000");
  if (load > 0 && simdjson > 0) {
    std::printf("\nload of 100k records (%.1f MB) / simdjson DOM parse of the same text: %.2fx (goal <= 2x)\n",
                static_cast<double>(document(100'000).size()) / 1e6, load / simdjson);
    if (saxOnly > 0) std::printf("RapidJSON SAX alone / simdjson DOM parse: %.2fx\n", saxOnly / simdjson);
  }
  benchmark::Shutdown();
  return 0;
}
