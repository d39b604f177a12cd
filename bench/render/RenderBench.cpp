// A 1080x1920 frame of 200 images and 50 labels (quads from sprites and laid-out text, sorted and
// rasterized into the screen) against one full-screen framebuffer copy; and laying out 1000 labels with
// a warm glyph cache. Prints the frame's ratio to the copy at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/assets/Font.h"
#include "platform/assets/Sprite.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/SpriteMesh.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/TextLayout.h"
#include "support/RecordingReporter.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

// The first call loads the font and later calls share it. DejaVu comes first, with the CJK font as
// fallback for glyphs it lacks, such as the Chinese in the labels. If either file can't be read,
// the program aborts.
std::shared_ptr<render::Font> benchFont() {
  static std::shared_ptr<render::Font> font = [] {
    auto latin = engine::files::read("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    auto cjk = engine::files::read("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
    if (!latin || !cjk) std::abort();
    auto fallback = std::make_shared<engine::Font>("cjk", std::make_shared<const std::string>(*cjk));
    auto asset = std::make_shared<engine::Font>("latin", std::make_shared<const std::string>(*latin));
    asset->addFallback(fallback);
    static auto keep = asset;  // the font's assets live as long as the benchmark
    return render::Font::of(*asset);
  }();
  return font;
}

// A 512x512 atlas of 16 sprites of 128x128 with soft-edged content (so blending is exercised).
struct Atlas {
  std::shared_ptr<engine::Texture2D> texture = std::make_shared<engine::Texture2D>("atlas", 512, 512);
  std::vector<std::shared_ptr<engine::Sprite>> sprites;
  Atlas() {
    auto& px = texture->mutablePixels();
    for (int y = 0; y < 512; ++y)
      for (int x = 0; x < 512; ++x) {
        uint8_t* p = px.data() + (static_cast<size_t>(y) * 512 + x) * 4;
        int lx = x % 128 - 64, ly = y % 128 - 64;
        int d = lx * lx + ly * ly;
        p[0] = static_cast<uint8_t>(x * 7);
        p[1] = static_cast<uint8_t>(y * 5);
        p[2] = static_cast<uint8_t>((x + y) * 3);
        // Alpha follows the squared distance from the cell's centre: opaque inside radius 56,
        // fading towards radius 64, clear beyond it. For lx = 60 and ly = 0, d is 3600, and 255 -
        // (3600 - 3136) * 255 / 960 gives 132.
        p[3] = d < 56 * 56 ? 255 : d < 64 * 64 ? static_cast<uint8_t>(255 - (d - 56 * 56) * 255 / (64 * 64 - 56 * 56)) : 0;
      }
    texture->Apply();
    for (int i = 0; i < 16; ++i) {
      auto s = std::make_shared<engine::Sprite>("s" + std::to_string(i), texture,
                                                engine::Sprite::Rect{(i % 4) * 128.0f, (i / 4) * 128.0f, 128, 128},
                                                glm::vec2(0.5f));
      s->setBorder({24, 24, 24, 24});
      sprites.push_back(std::move(s));
    }
  }
};

// The frame's content: 200 images (a full-screen background, panels, icons) and 50 laid-out labels.
struct Scene {
  // Owns the sprites that the draws in `images` point to by raw pointer, so it must live as long
  // as they do.
  Atlas atlas;
  std::vector<render::SpriteDraw> images;
  std::vector<render::TextLayout> labels;
  std::vector<render::TextPlacement> placements;

  Scene() {
    // The fixed seed gives the same layout each time a Scene is built. Adding, removing or
    // reordering calls to `uniform` shifts the values that later items receive.
    std::mt19937 random(7);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
    for (int i = 0; i < 200; ++i) {
      render::SpriteDraw d;
      d.sprite = atlas.sprites[i % 16].get();
      render::Rect r;
      if (i == 0) {
        r = {0, 0, kWidth, kHeight};
      } else if (i < 40) {  // sliced panels
        // The ranges keep panels on the screen: at most 700 + 380 = 1080 across and 1600 + 300 =
        // 1900 down. Even the smallest, 200x120, has room for two opposite 24-pixel borders.
        r = {uniform(0, 700), uniform(0, 1600), uniform(200, 380), uniform(120, 300)};
        d.mode = render::SpriteDrawMode::Sliced;
      } else {  // icons, some scaled, some tinted or translucent
        float size = uniform(64, 200);
        r = {uniform(0, kWidth - size), uniform(0, kHeight - size), size, size};
      }
      d.corners = render::Quad::axisAligned(r).corners;
      if (i % 5 == 1) d.color = {1, 0.8f, 0.6f, 0.7f};
      d.key.hierarchy = static_cast<uint32_t>(i);
      images.push_back(d);
    }
    const char* texts[] = {"Level 12 complete!", "Gold 12,345", "<b>Start</b> 开始游戏", "Settings",
                           "<color=#ffcc00>Daily reward</color> ready", "Chapter 3: The long road home"};
    for (int i = 0; i < 50; ++i) {
      render::TextSettings s;
      s.font = benchFont();
      // Sizes cycle through 28, 34, 40 and 46 while the texts cycle through six strings, so the 50
      // labels use 12 different pairs of text and size.
      s.fontSize = 28 + (i % 4) * 6;
      s.box = {0, 0, 420, 120};
      s.alignment = render::TextAnchor::MiddleCenter;
      labels.push_back(render::TextLayout::layout(texts[i % 6], s));
      render::TextPlacement p;
      p.origin = {uniform(0, kWidth - 420), uniform(0, kHeight - 120)};
      // Label keys run from 1000 to 1049, beyond the images' 0 to 199, so sorting keeps the two
      // groups apart.
      p.key.hierarchy = 1000 + i;
      placements.push_back(p);
    }
  }
};

void Frame1080x1920(benchmark::State& state) {
  Scene scene;
  render::Framebuffer screen(kWidth, kHeight);
  render::DrawList list;
  size_t quads = 0;
  for (auto _ : state) {
    screen.clear(render::makePixel(0, 0, 0, 255));
    list.clear();
    for (const auto& d : scene.images) render::appendSprite(list, d);
    for (size_t i = 0; i < scene.labels.size(); ++i) scene.labels[i].appendQuads(list, scene.placements[i]);
    // Runs after both append loops, so that images and labels are ordered together before the
    // rasterizer gets them.
    list.sort();
    render::Rasterizer::draw(screen, list.quads());
    quads = list.size();
    benchmark::DoNotOptimize(screen.pixels().data());
    benchmark::ClobberMemory();
  }
  state.counters["quads"] = static_cast<double>(quads);
  double covered = 0;  // pixels drawn per frame, overdraw included
  // The list still holds the last iteration's quads here. Each counts with the area of its bounds
  // clipped to the screen, transparent texels included; the background alone adds 1080 * 1920 =
  // 2,073,600, about 2.07 Mpixels.
  for (const auto& q : list.quads()) covered += q.bounds().intersect({0, 0, kWidth, kHeight}).width * q.bounds().intersect({0, 0, kWidth, kHeight}).height;
  state.counters["Mpixels"] = covered / 1e6;
}

void FramebufferCopy(benchmark::State& state) {
  // Filling both buffers touches their memory before timing starts, so the loop doesn't pay for
  // first-use page faults.
  std::vector<render::Pixel> from(static_cast<size_t>(kWidth) * kHeight, 1), to(from.size(), 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(render::Pixel));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size() * sizeof(render::Pixel)));
}

void Layout1000Labels(benchmark::State& state) {
  std::vector<std::string> texts;
  // Three label shapes alternate: i = 3 gives "Player 111 scored <b>2733</b>", i = 4 a coloured
  // quest line with Chinese text, i = 5 a plain sentence.
  for (int i = 0; i < 1000; ++i)
    texts.push_back(i % 3 == 0 ? "Player " + std::to_string(i * 37) + " scored <b>" + std::to_string(i * 911) + "</b>"
                    : i % 3 == 1 ? "<color=#80ff80>Quest</color> " + std::to_string(i) + ": 收集 " + std::to_string(i % 17) + " 个宝石"
                                 : "Tap here to continue the story, chapter " + std::to_string(i % 40));
  render::TextSettings s;
  s.font = benchFont();
  s.fontSize = 30;
  s.box = {0, 0, 360, 200};
  for (const auto& t : texts) render::TextLayout::layout(t, s);  // warms the glyph cache
  size_t glyphs = 0;
  for (auto _ : state) {
    glyphs = 0;
    for (const auto& t : texts) glyphs += render::TextLayout::layout(t, s).glyphs().size();
    benchmark::DoNotOptimize(glyphs);
  }
  state.counters["glyphs"] = static_cast<double>(glyphs);
}

// The frame and the copy must share a unit, because main divides their recorded times and the
// reporter keeps each in its benchmark's own unit.
BENCHMARK(Frame1080x1920)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(FramebufferCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Layout1000Labels)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  engine::Debug::setConsoleOutput(false);
  benchmark::Initialize(&argc, argv);
  bench::RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Find matches by prefix, which is needed because MinTime adds a suffix to the reported name. It
  // returns 0 for a benchmark that a command-line filter left out, and then no ratio is printed.
  double frame = reporter.Find("Frame1080x1920"), copy = reporter.Find("FramebufferCopy");
  if (frame > 0 && copy > 0)
    std::printf("\n1080x1920 frame (200 images, 50 labels) / one full-screen framebuffer copy: %.1fx\n", frame / copy);
  benchmark::Shutdown();
  return 0;
}
