// GKit's texture operations: JPEG export, render-target reads, copies, crops and rescales.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/assets/JpegEncoder.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/render/Framebuffer.h"
#include "platform/render/Pixel.h"
#include "platform/render/RenderTexture.h"
#include "shell/kit/Base64.h"
#include "shell/kit/GKit.h"

namespace shell {
namespace {

using engine::Texture2D;

constexpr int kMaxSide = 16384;
constexpr uint64_t kMaxPixelBytes = uint64_t{256} << 20;
constexpr int kSaveQuality = 75;

// A new texture of a size the caller asked for, or none with an error line for a size that is not one.
std::shared_ptr<Texture2D> newTexture(const char* operation, double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1 || width > kMaxSide ||
      height > kMaxSide || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > kMaxPixelBytes) {
    engine::Debug::LogError("[GKit.{0}] bad texture size {1}x{2}", operation, width, height);
    return nullptr;
  }
  return std::make_shared<Texture2D>("", static_cast<int>(width), static_cast<int>(height));
}

bool hasPixels(const Texture2D& t, const char* operation) {
  if (t.pixels().size() == static_cast<size_t>(t.width()) * t.height() * 4) return true;
  engine::Debug::LogError("[GKit.{0}] texture {1} holds no pixels", operation, t.name());
  return false;
}

bool writeJpeg(const Texture2D& texture, const std::string& path, const char* operation) {
  std::string error;
  auto jpeg = engine::JpegEncoder::encode(texture, kSaveQuality, &error);
  if (!jpeg || !engine::files::writeAtomic(path, *jpeg, &error)) {
    engine::Debug::LogError("[GKit.{0}] {1}: {2}", operation, path, error);
    return false;
  }
  return true;
}

// Row from the top of a pixel counted from the bottom.
size_t offsetOf(const Texture2D& t, int x, int yFromBottom) {
  return (static_cast<size_t>(t.height() - 1 - yFromBottom) * t.width() + x) * 4;
}

}  // namespace

std::optional<std::vector<std::string>> GKit::EncodeTextureToJPGAndBase64(const Texture2D& texture, int32_t sliceSize,
                                                                          int32_t quality, std::string* error) {
  if (sliceSize < 1) {
    if (error) *error = "slice size " + std::to_string(sliceSize) + " is not positive";
    return std::nullopt;
  }
  auto jpeg = engine::JpegEncoder::encode(texture, quality, error);
  if (!jpeg) return std::nullopt;
  return CutIntoSlices(Base64::encode(*jpeg), static_cast<size_t>(sliceSize));
}

std::vector<std::string> GKit::CutIntoSlices(std::string_view text, size_t sliceSize) {
  std::vector<std::string> slices;
  if (sliceSize == 0) return slices;
  slices.reserve((text.size() + sliceSize - 1) / sliceSize);
  for (size_t at = 0; at < text.size(); at += sliceSize) slices.emplace_back(text.substr(at, sliceSize));
  return slices;
}

std::shared_ptr<Texture2D> GKit::GetRTPixels(const render::RenderTexture& target) {
  auto texture = newTexture("GetRTPixels", target.width(), target.height());
  if (!texture) return nullptr;
  render::ReadPixels(target.pixels(), render::Rect{0, 0, static_cast<float>(target.width()),
                                                   static_cast<float>(target.height())},
                     *texture, 0, 0);
  return texture;
}

bool GKit::SaveRenderTexureToJPG(const render::RenderTexture& target, const std::string& path) {
  auto texture = GetRTPixels(target);
  return texture && writeJpeg(*texture, path, "SaveRenderTexureToJPG");
}

bool GKit::SaveTexure2DToJPG(const Texture2D& texture, const std::string& path) {
  return hasPixels(texture, "SaveTexure2DToJPG") && writeJpeg(texture, path, "SaveTexure2DToJPG");
}

std::shared_ptr<Texture2D> GKit::DuplicateTexture(const Texture2D& source) {
  if (!hasPixels(source, "DuplicateTexture")) return nullptr;
  auto copy = newTexture("DuplicateTexture", source.width(), source.height());
  if (!copy) return nullptr;
  // Through a drawing target, as a GPU copy goes: premultiplied and back.
  copy->mutablePixels() = render::Framebuffer::fromTexture(source).toStraightRgba();
  copy->Apply();
  return copy;
}

std::shared_ptr<Texture2D> GKit::ScaleTextureCutOut(const Texture2D& source, int32_t offsetX, int32_t offsetY,
                                                    float originalWidth, float originalHeight) {
  if (!hasPixels(source, "ScaleTextureCutOut")) return nullptr;
  auto out = newTexture("ScaleTextureCutOut", std::ceil(originalWidth), std::ceil(originalHeight));
  if (!out) return nullptr;
  const int sw = source.width(), sh = source.height();
  auto clampTo = [](int64_t v, int size) { return static_cast<int>(std::clamp<int64_t>(v, 0, size - 1)); };
  const uint8_t* src = source.pixels().data();
  uint8_t* dst = out->mutablePixels().data();
  for (int y = 0; y < out->height(); ++y) {
    int sy = clampTo(int64_t{y} + offsetY, sh);
    for (int x = 0; x < out->width(); ++x) {
      int sx = clampTo(int64_t{x} + offsetX, sw);
      std::memcpy(dst + offsetOf(*out, x, y), src + offsetOf(source, sx, sy), 4);
    }
  }
  out->Apply();
  return out;
}

std::shared_ptr<Texture2D> GKit::ScaleTexture(const Texture2D& source, float targetWidth, float targetHeight) {
  if (!hasPixels(source, "ScaleTexture")) return nullptr;
  auto out = newTexture("ScaleTexture", std::trunc(targetWidth), std::trunc(targetHeight));
  if (!out) return nullptr;
  const int sw = source.width(), sh = source.height();
  const int w = out->width(), h = out->height();
  const uint8_t* src = source.pixels().data();
  uint8_t* dst = out->mutablePixels().data();
  // A bilinear sample at texel centres, clamped at the edges.
  auto axis = [](double uv, int size, int& i0, int& i1, double& t) {
    double p = uv * size - 0.5;
    double f = std::floor(p);
    t = p - f;
    i0 = static_cast<int>(std::clamp<double>(f, 0, size - 1));
    i1 = static_cast<int>(std::clamp<double>(f + 1, 0, size - 1));
  };
  for (int y = 0; y < h; ++y) {
    int y0, y1;
    double ty;
    axis(static_cast<double>(y) / h, sh, y0, y1, ty);
    for (int x = 0; x < w; ++x) {
      int x0, x1;
      double tx;
      axis(static_cast<double>(x) / w, sw, x0, x1, tx);
      const uint8_t* p00 = src + offsetOf(source, x0, y0);
      const uint8_t* p10 = src + offsetOf(source, x1, y0);
      const uint8_t* p01 = src + offsetOf(source, x0, y1);
      const uint8_t* p11 = src + offsetOf(source, x1, y1);
      uint8_t* o = dst + offsetOf(*out, x, y);
      for (int c = 0; c < 4; ++c) {
        double v = (1 - tx) * (1 - ty) * p00[c] + tx * (1 - ty) * p10[c] + (1 - tx) * ty * p01[c] + tx * ty * p11[c];
        o[c] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      }
    }
  }
  out->Apply();
  return out;
}

void GKit::CleanTransparentRegion(Texture2D& texture, float less, const engine::Color& color) {
  if (!texture.isReadable() || !hasPixels(texture, "CleanTransparentRegion")) return;
  const uint8_t fill[4] = {static_cast<uint8_t>(render::toByte(color.r)), static_cast<uint8_t>(render::toByte(color.g)),
                           static_cast<uint8_t>(render::toByte(color.b)), static_cast<uint8_t>(render::toByte(color.a))};
  for (size_t at = 0; at < texture.mutablePixels().size(); at += 4) {
    uint8_t* p = texture.mutablePixels().data() + at;
    if (static_cast<float>(p[3]) / 255.0f <= less) std::memcpy(p, fill, 4);
  }
}

}  // namespace shell
