#include "platform/render/SpriteMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "platform/assets/Sprite.h"
#include "platform/engine/Debug.h"
#include "platform/render/TextureSource.h"

namespace render {
namespace {

// A stretch along one axis: local pixels [p0, p1) showing texture coordinates [t0, t1).
struct Segment {
  float p0, p1, t0, t1;
};

// Splits [p0, p1) into tiles of `tile` local pixels, each showing [t0, t1) (the last one cut short).
void tile(std::vector<Segment>& out, float p0, float p1, float t0, float t1, float tile) {
  if (!(p1 > p0)) return;
  // More tiles than this along an axis would flood the frame with quads: the part is stretched instead.
  if (!(tile > 0.0f) || !std::isfinite(tile) || !((p1 - p0) / tile <= 256.0f)) {
    out.push_back({p0, p1, t0, t1});
    return;
  }
  // Counted, not stepped: far from the origin a float step can be too small to move.
  int count = static_cast<int>(std::ceil((p1 - p0) / tile));
  for (int k = 0; k < count; ++k) {
    float p = p0 + k * tile, end = std::min(p1, p0 + (k + 1) * tile);
    if (!(end > p)) continue;
    out.push_back({p, end, t0, t0 + (t1 - t0) * (end - p) / tile});
  }
}

// Border sizes that do not overlap: both shrink together when they exceed the length.
void fitBorders(float length, float& a, float& b) {
  float sum = a + b;
  if (sum > length && sum > 0.0f) {
    a = a * length / sum;
    b = length - a;
  }
}

struct Mapping {
  glm::vec2 origin, xAxis, yAxis;  // per local pixel
  glm::vec2 at(float x, float y) const { return origin + x * xAxis + y * yAxis; }
};

bool finite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Validates the sprite and gives its rectangle in texture pixels, clamped to the texture.
bool spriteRect(const engine::Sprite& sprite, const Framebuffer& tex, Rect& out) {
  const auto& r = sprite.rect();
  Rect rect{r.x, r.y, r.width, r.height};
  if (!rect.finite() || !(rect.width > 0) || !(rect.height > 0)) {
    engine::Debug::LogError("[SpriteMesh] sprite {0} has a rectangle of no size ({1}, {2}, {3}, {4})", sprite.name(),
                            r.x, r.y, r.width, r.height);
    return false;
  }
  Rect whole{0, 0, static_cast<float>(tex.width()), static_cast<float>(tex.height())};
  Rect inside = rect.intersect(whole);
  if (inside.empty()) {
    engine::Debug::LogError("[SpriteMesh] sprite {0}: rectangle ({1}, {2}, {3}, {4}) lies outside its {5}x{6} texture",
                            sprite.name(), r.x, r.y, r.width, r.height, tex.width(), tex.height());
    return false;
  }
  if (!(inside == rect)) {
    static std::vector<int32_t> logged;  // once per sprite: it would repeat every frame
    if (std::find(logged.begin(), logged.end(), sprite.instanceId()) == logged.end()) {
      logged.push_back(sprite.instanceId());
      engine::Debug::LogError("[SpriteMesh] sprite {0}: rectangle ({1}, {2}, {3}, {4}) reaches outside its {5}x{6} "
                              "texture; drawn clamped",
                              sprite.name(), r.x, r.y, r.width, r.height, tex.width(), tex.height());
    }
  }
  out = inside;
  return true;
}

}  // namespace

int appendSprite(DrawList& list, const SpriteDraw& d) {
  for (const auto& c : d.corners)
    if (!finite(c)) {
      engine::Debug::LogError("[SpriteMesh] {0}: non-finite corners", d.sprite ? d.sprite->name() : "image");
      return 0;
    }
  if (!std::isfinite(d.pixelsPerUnit) || !std::isfinite(d.fillAmount)) {
    engine::Debug::LogError("[SpriteMesh] {0}: non-finite scale or fill amount", d.sprite ? d.sprite->name() : "image");
    return 0;
  }

  // Texture and its coordinates (normalised, v up), plus the border in texture pixels.
  const Framebuffer* tex = d.texture;
  Rect uv = d.uvRect;
  glm::vec4 border(0.0f);  // left, bottom, right, top: sprite pixels
  if (d.sprite) {
    if (!d.sprite->isBound()) {
      d.sprite->reportUnbound();  // drawn every frame: said once
      return 0;
    }
    tex = TextureSource::of(*d.sprite->texture());
    if (!tex) return 0;
    Rect r;
    if (!spriteRect(*d.sprite, *tex, r)) return 0;
    float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    uv = {r.x / tw, r.y / th, r.width / tw, r.height / th};
    border = glm::max(d.sprite->border(), glm::vec4(0.0f));
    border = glm::min(border, glm::vec4(r.width, r.height, r.width, r.height));
  }

  glm::vec2 c0 = d.corners[0];
  glm::vec2 ex = d.corners[3] - c0, ey = d.corners[1] - c0;
  float W = glm::length(ex), H = glm::length(ey);
  if (!(W > 0.0f) || !(H > 0.0f)) return 0;  // an empty rectangle draws nothing
  Mapping map{c0, ex / W, ey / H};

  // Texture pixels per uv unit, to turn borders into uv.
  float tw = tex ? static_cast<float>(tex->width()) : 1.0f, th = tex ? static_cast<float>(tex->height()) : 1.0f;
  float ppu = d.pixelsPerUnit > 0.0f ? d.pixelsPerUnit : 1.0f;

  std::vector<Segment> xs, ys;
  std::vector<bool> xCentre, yCentre;
  auto addAxis = [&](std::vector<Segment>& segs, std::vector<bool>& centre, float length, float t0, float t1,
                     float b0, float b1, float texSize, bool tiled) {
    float p0 = b0 * ppu, p1 = b1 * ppu;
    fitBorders(length, p0, p1);
    float u0 = t0 + b0 / texSize, u1 = t1 - b1 / texSize;
    auto push = [&](float a, float b, float ta, float tb, bool c) {
      if (!(b > a)) return;
      size_t before = segs.size();
      if (tiled) tile(segs, a, b, ta, tb, (tb - ta) * texSize * ppu);
      else segs.push_back({a, b, ta, tb});
      centre.resize(segs.size(), c);
      (void)before;
    };
    push(0, p0, t0, u0, false);
    push(p0, length - p1, u0, u1, true);
    push(length - p1, length, u1, t1, false);
  };

  switch (d.mode) {
    case SpriteDrawMode::Sliced:
    case SpriteDrawMode::Tiled: {
      bool tiled = d.mode == SpriteDrawMode::Tiled;
      addAxis(xs, xCentre, W, uv.x, uv.xMax(), border.x, border.z, tw, tiled);
      addAxis(ys, yCentre, H, uv.y, uv.yMax(), border.y, border.w, th, tiled);
      break;
    }
    case SpriteDrawMode::Filled: {
      float f = std::clamp(d.fillAmount, 0.0f, 1.0f);
      if (!(f > 0.0f)) return 0;
      Segment x{0, W, uv.x, uv.xMax()}, y{0, H, uv.y, uv.yMax()};
      switch (d.fillDirection) {
        case FillDirection::LeftToRight: x.p1 = W * f; x.t1 = uv.x + uv.width * f; break;
        case FillDirection::RightToLeft: x.p0 = W * (1 - f); x.t0 = uv.xMax() - uv.width * f; break;
        case FillDirection::BottomToTop: y.p1 = H * f; y.t1 = uv.y + uv.height * f; break;
        case FillDirection::TopToBottom: y.p0 = H * (1 - f); y.t0 = uv.yMax() - uv.height * f; break;
      }
      xs = {x};
      ys = {y};
      xCentre = {true};
      yCentre = {true};
      break;
    }
    case SpriteDrawMode::Simple:
      xs = {Segment{0, W, uv.x, uv.xMax()}};
      ys = {Segment{0, H, uv.y, uv.yMax()}};
      xCentre = {true};
      yCentre = {true};
      break;
  }

  int added = 0;
  size_t before = list.size();
  for (size_t j = 0; j < ys.size(); ++j)
    for (size_t i = 0; i < xs.size(); ++i) {
      if (!d.fillCenter && xCentre[i] && yCentre[j] && d.mode != SpriteDrawMode::Simple &&
          d.mode != SpriteDrawMode::Filled)
        continue;
      const Segment& sx = xs[i];
      const Segment& sy = ys[j];
      Quad q;
      q.corners = {map.at(sx.p0, sy.p0), map.at(sx.p0, sy.p1), map.at(sx.p1, sy.p1), map.at(sx.p1, sy.p0)};
      q.texture = tex;
      q.uv = {sx.t0, sy.t0, sx.t1 - sx.t0, sy.t1 - sy.t0};
      q.color = d.color;
      q.clip = d.clip;
      q.key = d.key;
      q.effect = d.effect;
      list.add(q);
    }
  added = static_cast<int>(list.size() - before);
  return added;
}

}  // namespace render
