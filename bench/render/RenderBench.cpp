// Side by side in one run, each measured in interleaved rounds and printed as min/median/max: a
// 1080x1920 frame of 200 images and 50 labels (quads from sprites and laid-out text, sorted and
// rasterized into the screen) against pixman drawing the same quads; the labels alone against pixman
// drawing the same glyphs from coverage masks; laying out 1000 labels with a warm glyph cache against
// HarfBuzz shaping plus a glyph-cache lookup and greedy wrapping.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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
#include "platform/render/text/RichText.h"
#include "platform/render/DrawThreads.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/Renderer.h"
#include "platform/engine/Screen.h"
#include "platform/render/SpriteMesh.h"
#include "platform/render/text/Font.h"
#include "platform/render/text/TextLayout.h"
#include "PixmanRival.h"
#include "ShapingFloor.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

// Built once, on the first call, and shared by every benchmark here. DejaVu is the main face and
// Droid the fallback that supplies the Chinese characters in the labels. Both paths are absolute,
// and the run aborts if either file can't be read.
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
        // Squared distance from the centre of the 128x128 tile, so the edge needs no square root.
        int d = lx * lx + ly * ly;
        p[0] = static_cast<uint8_t>(x * 7);
        p[1] = static_cast<uint8_t>(y * 5);
        p[2] = static_cast<uint8_t>((x + y) * 3);
        // Opaque within 56 pixels of the centre, zero from 64 outwards, and falling linearly in d
        // between them. At 60 pixels d is 3600, so alpha is 255 - 464 * 255 / 960 = 132 in integer
        // arithmetic.
        p[3] = d < 56 * 56 ? 255 : d < 64 * 64 ? static_cast<uint8_t>(255 - (d - 56 * 56) * 255 / (64 * 64 - 56 * 56)) : 0;
      }
    texture->Apply();
    for (int i = 0; i < 16; ++i) {
      // Sprites fill a 4x4 grid row by row: i = 6 is column 2, row 1, so its rectangle starts at
      // (256, 128).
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
  // The draws in `images` hold raw pointers to this atlas's sprites, so the atlas has to live as
  // long as they do.
  Atlas atlas;
  std::vector<render::SpriteDraw> images;
  std::vector<render::TextLayout> labels;
  std::vector<render::TextPlacement> placements;

  Scene() {
    // The fixed seed gives every Scene of one build the same content, so frames() and
    // partialRedraw() work on the same images and labels. Adding or reordering a random draw
    // changes everything placed after it.
    std::mt19937 random(7);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
    for (int i = 0; i < 200; ++i) {
      render::SpriteDraw d;
      d.sprite = atlas.sprites[i % 16].get();
      render::Rect r;
      if (i == 0) {
        r = {0, 0, kWidth, kHeight};
      } else if (i < 40) {  // sliced panels
        // Braces evaluate left to right, which fixes the order of the four random draws. The
        // largest panel at the farthest position ends at 700 + 380 = 1080 and 1600 + 300 = 1900,
        // still inside the frame.
        r = {uniform(0, 700), uniform(0, 1600), uniform(200, 380), uniform(120, 300)};
        d.mode = render::SpriteDrawMode::Sliced;
      } else {  // icons, some scaled, some tinted or translucent
        float size = uniform(64, 200);
        r = {uniform(0, kWidth - size), uniform(0, kHeight - size), size, size};
      }
      d.corners = render::Quad::axisAligned(r).corners;
      // Tints 40 of the 200 images (1, 6, 11 and so on), 8 of them panels and 32 icons. These are
      // the draws for which the two pixman variants differ.
      if (i % 5 == 1) d.color = {1, 0.8f, 0.6f, 0.7f};
      d.key.hierarchy = static_cast<uint32_t>(i);
      images.push_back(d);
    }
    const char* texts[] = {"Level 12 complete!", "Gold 12,345", "<b>Start</b> 开始游戏", "Settings",
                           "<color=#ffcc00>Daily reward</color> ready", "Chapter 3: The long road home"};
    // Six texts and four sizes (28, 34, 40, 46) pair up into 12 distinct labels. Layout happens
    // once here; a frame only appends the resulting quads.
    for (int i = 0; i < 50; ++i) {
      render::TextSettings s;
      s.font = benchFont();
      s.fontSize = 28 + (i % 4) * 6;
      s.box = {0, 0, 420, 120};
      s.alignment = render::TextAnchor::MiddleCenter;
      labels.push_back(render::TextLayout::layout(texts[i % 6], s));
      render::TextPlacement p;
      p.origin = {uniform(0, kWidth - 420), uniform(0, kHeight - 120)};
      // Labels take keys 1000 to 1049, above the images' 0 to 199.
      p.key.hierarchy = 1000 + i;
      placements.push_back(p);
    }
  }
};


std::vector<std::string> labelTexts() {
  std::vector<std::string> texts;
  // Three kinds of label in turn: bold markup, colour markup with Chinese characters that call for
  // the fallback face, and plain text long enough to wrap. For i = 3 the text is "Player 111
  // scored <b>2733</b>".
  for (int i = 0; i < 1000; ++i)
    texts.push_back(i % 3 == 0 ? "Player " + std::to_string(i * 37) + " scored <b>" + std::to_string(i * 911) + "</b>"
                    : i % 3 == 1 ? "<color=#80ff80>Quest</color> " + std::to_string(i) + ": 收集 " + std::to_string(i % 17) + " 个宝石"
                                 : "Tap here to continue the story, chapter " + std::to_string(i % 40));
  return texts;
}

// Runs each contender in turn, `rounds` times, timing `repeat` calls per round (ms per call).
struct SideBySide {
  struct Contender {
    std::string name;
    std::function<void()> run;
    std::function<void()> before;  // untimed, before each round
    std::vector<double> ms;
  };
  // Kept in the order of add(); ratio() names contenders by their index here, so inserting one
  // shifts the indexes its callers pass.
  std::vector<Contender> contenders;
  void add(std::string name, std::function<void()> run, std::function<void()> before = [] {}) {
    contenders.push_back({std::move(name), std::move(run), std::move(before), {}});
  }
  // Interleaving the contenders within a round spreads slow drift, such as a change of clock
  // speed, over all of them and lets ratio() compare times taken close together.
  void measure(int rounds, int repeat) {
    for (auto& c : contenders) c.before(), c.run();  // warm
    for (int r = 0; r < rounds; ++r)
      for (auto& c : contenders) {
        c.before();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < repeat; ++i) c.run();
        // A round yields one figure, the mean of its `repeat` calls, so the printed min and max
        // are those of round means, not of single calls.
        c.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / repeat);
      }
  }
  // Takes a copy because `ms` has to stay in round order for ratio() to pair the rounds.
  static std::vector<double> sorted(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  // Needs at least one measured round, since front() and back() are taken unchecked. With 15
  // rounds the median is element 7; an even count gives the upper of the two middle values.
  void print(const char* title) const {
    std::printf("\n%s (ms: min / median / max)\n", title);
    for (const auto& c : contenders) {
      auto v = sorted(c.ms);
      std::printf("  %-36s %8.2f %8.2f %8.2f\n", c.name.c_str(), v.front(), v[v.size() / 2], v.back());
    }
  }
  // Per round, contender a over contender b: min / median / max.
  void ratio(size_t a, size_t b, const char* label) const {
    // Divides round by round before sorting, so the median printed is that of the ratios, not the
    // ratio of the medians. Below 1 means that a was faster.
    std::vector<double> r;
    for (size_t i = 0; i < contenders[a].ms.size(); ++i) r.push_back(contenders[a].ms[i] / contenders[b].ms[i]);
    r = sorted(r);
    std::printf("  %-52s %5.2fx %5.2fx %5.2fx\n", label, r.front(), r[r.size() / 2], r.back());
  }
};

void frames() {
  Scene scene;
  render::Framebuffer screen(kWidth, kHeight), rivalScreen(kWidth, kHeight);
  render::DrawList list, labels;
  // Rebuilds `list` from the scene. It runs once below to give the frame contenders their quads,
  // and is later timed by itself.
  auto collect = [&] {
    list.clear();
    for (const auto& d : scene.images) render::appendSprite(list, d);
    for (size_t i = 0; i < scene.labels.size(); ++i) scene.labels[i].appendQuads(list, scene.placements[i]);
    list.sort();
  };
  collect();
  for (size_t i = 0; i < scene.labels.size(); ++i) scene.labels[i].appendQuads(labels, scene.placements[i]);
  // Both rivals wrap the pixels of the same rivalScreen, which is declared before them and so
  // outlives them.
  bench::PixmanRival rival(rivalScreen, true), alphaTintRival(rivalScreen, false);
  const render::Pixel black = render::makePixel(0, 0, 0, 255);

  // Sums bounding boxes cut to the screen, ignoring a quad's own clip and transparent texels. The
  // background alone adds about 2.07 Mpixels.
  double covered = 0;  // pixels drawn per frame, overdraw included
  for (const auto& q : list.quads()) {
    render::Rect b = q.bounds().intersect({0, 0, kWidth, kHeight});
    covered += b.width * b.height;
  }
  std::printf("1080x1920 frame: %zu quads (%zu of them glyphs), %.1f Mpixels with overdraw\n", list.size(),
              labels.size(), covered / 1e6);

  SideBySide frame;
  // Both draw the collected quads; collecting them (sprite meshes, glyph quads, sorting) is timed apart.
  frame.add("shell, 1 thread", [&] {
    screen.clear(black);
    render::Rasterizer::draw(screen, list.quads());
  });
  // Stays in force until partialRedraw() sets it to 1. The one-thread contender calls the
  // Rasterizer directly instead of going through DrawThreads.
  render::DrawThreads::setCount(4);
  frame.add("shell, 4 threads", [&] {
    screen.clear(black);
    render::DrawThreads::draw(screen, list.quads(), render::PixelBox::of(screen));
  });
  frame.add("pixman, 1 thread", [&] {
    rivalScreen.clear(black);
    rival.draw(list.quads());
  });
  frame.add("pixman, 1 thread, tint alpha only", [&] {
    rivalScreen.clear(black);
    alphaTintRival.draw(list.quads());
  });
  frame.measure(15, 5);
  auto bytes = [&] {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a of the shell's frame: the same on every machine
    for (render::Pixel p : screen.pixels()) hash = (hash ^ p) * 1099511628211ull;
    return static_cast<unsigned long long>(hash);
  };
  // Both shell contenders draw into `screen`, and the last round left the four-thread result
  // there. Each is therefore run again just before its hash is taken. Equal hashes mean that both
  // drew the same pixels; a difference is only printed and stops nothing.
  frame.contenders[0].run();
  unsigned long long one = bytes();
  frame.contenders[1].run();
  std::printf("frame bytes: %016llx with 1 thread, %016llx with 4\n", one, bytes());
  frame.print("Frame of 200 images and 50 labels");
  // Indexes follow the add() calls: 0 and 1 are the shell with one and four threads, 2 and 3
  // pixman with the full tint and with its alpha only.
  frame.ratio(0, 2, "shell 1 thread / pixman 1 thread");
  frame.ratio(0, 3, "shell 1 thread / pixman 1 thread, tint alpha only");
  frame.ratio(1, 2, "shell 4 threads / pixman 1 thread");
  frame.ratio(1, 3, "shell 4 threads / pixman 1 thread, tint alpha only");

  SideBySide collecting;
  collecting.add("collecting the frame's quads", collect);
  collecting.measure(15, 5);
  collecting.print("Quads of the frame from its images and labels");

  SideBySide text;
  text.add("shell, labels", [&] {
    screen.clear(black);
    render::Rasterizer::draw(screen, labels.quads());
  });
  text.add("pixman, labels from coverage masks", [&] {
    rivalScreen.clear(black);
    rival.draw(labels.quads());
  });
  text.measure(15, 10);
  text.print("50 labels alone");
  text.ratio(0, 1, "shell / pixman");
}

// The frame's screen through the renderer, where only a frame-rate label changes from frame to frame
// (as on the demo's title screen): partial redraw against a full redraw, both with one thread.
class FrameRateScreen : public render::DrawSource {
 public:
  // Registers a pointer to itself, which the destructor takes back. The scene is held by reference
  // and must outlive this object.
  explicit FrameRateScreen(Scene& scene) : scene_(scene) {
    render::DrawSources::add(this);
    label_.font = benchFont();
    label_.fontSize = 30;
    label_.box = {0, 0, 200, 40};
  }
  ~FrameRateScreen() override { render::DrawSources::remove(this); }
  render::DrawSpace space() const override { return render::DrawSpace::ScreenOverlay; }
  // Emits the whole screen each time, changed or not, so collecting and laying out the label count
  // in both contenders' times.
  void collect(const render::View&, render::DrawList& out) override {
    for (const auto& d : scene_.images) render::appendSprite(out, d);
    for (size_t i = 0; i < scene_.labels.size(); ++i) scene_.labels[i].appendQuads(out, scene_.placements[i]);
    char text[32];
    // The number steps from 50.0 to 59.6 and then starts over, so two successive frames never show
    // the same text.
    std::snprintf(text, sizeof text, "FPS %.1f", 50.0 + (frame_++ % 97) * 0.1);
    render::TextPlacement p;
    p.origin = {20, kHeight - 60};
    p.key.hierarchy = 5000;
    render::TextLayout::layout(text, label_).appendQuads(out, p);
  }

 private:
  Scene& scene_;
  render::TextSettings label_;
  int frame_ = 0;
};

void partialRedraw() {
  Scene scene;
  engine::Screen::setResolution(kWidth, kHeight);
  // Declared after the scene, so it is unregistered before the scene it refers to is destroyed.
  FrameRateScreen screen(scene);
  render::DrawThreads::setCount(1);
  SideBySide redraw;
  // Turning partial redraw on draws its first frame whole: the frames after it are timed.
  redraw.add("partial redraw", render::Renderer::renderFrame, [] {
    render::Renderer::setPartialRedraw(true);
    render::Renderer::renderFrame();
  });
  // Has to switch partial redraw off before every round, because the other contender turned it on
  // earlier in the same round.
  redraw.add("full redraw", render::Renderer::renderFrame, [] { render::Renderer::setPartialRedraw(false); });
  redraw.measure(15, 5);
  redraw.print("1080x1920 screen of the frame's quads, only a frame-rate label changing (1 thread)");
  redraw.ratio(0, 1, "partial / full redraw");
}

void layouts() {
  auto texts = labelTexts();
  render::TextSettings s;
  s.font = benchFont();
  s.fontSize = 30;
  s.box = {0, 0, 360, 200};
  std::vector<std::string> plain;
  // The floor takes text without markup, so the tags are stripped here, outside the timing.
  for (const auto& t : texts) plain.push_back(render::RichText::parse(t, s.fontSize).text);
  bench::ShapingFloor floor(s.font, s.fontSize, s.box.width);
  for (const auto& t : texts) render::TextLayout::layout(t, s);  // warms the glyph cache
  size_t glyphs = 0, floorGlyphs = 0;
  SideBySide layout;
  layout.add("shell, 1000 labels", [&] {
    // Reset on each call so that the count printed at the end is for one pass over the texts, not
    // the sum of all repeats.
    glyphs = 0;
    for (const auto& t : texts) glyphs += render::TextLayout::layout(t, s).glyphs().size();
  });
  layout.add("HarfBuzz + glyph cache + wrapping", [&] {
    floorGlyphs = 0;
    for (const auto& t : plain) floorGlyphs += floor.layout(t);
  });
  layout.measure(15, 3);
  layout.print("Layout of 1000 labels, warm glyph cache");
  // The floor counts every shaped glyph, spaces included, while the shell counts those in its
  // finished layout, so the two numbers need not agree.
  std::printf("  (glyphs: shell %zu drawn, floor %zu shaped)\n", glyphs, floorGlyphs);
  layout.ratio(0, 1, "shell / HarfBuzz floor");
}

}  // namespace

int main() {
  engine::Debug::setConsoleOutput(false);
  frames();
  partialRedraw();
  layouts();
  return 0;
}
