/*
 * Sizes a background once, in Start, from its sprite or texture and the current screen. Without an
 * Image or RawImage, or without a picture of known size, it leaves the rectangle alone.
 */
#include "shell/ui/BGBestfit.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/Sprite.h"
#include "platform/assets/Texture2D.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

namespace shell {

float BGBestfit::canvasResolutionX = 750;
float BGBestfit::canvasResolutionY = 1334;

namespace {

// Leaves w and h untouched and returns false for null or for any other kind of texture.
bool textureSize(const engine::Object* texture, float& w, float& h) {
  if (auto* t = dynamic_cast<const engine::Texture2D*>(texture)) {
    w = static_cast<float>(t->width());
    h = static_cast<float>(t->height());
    return true;
  }
  if (auto* r = dynamic_cast<const render::RenderTexture*>(texture)) {
    w = static_cast<float>(r->width());
    h = static_cast<float>(r->height());
    return true;
  }
  return false;
}

}  // namespace

void BGBestfit::Start() {
  float w = 0, h = 0;
  if (auto* image = gameObject()->GetComponent<ui::Image>()) {
    if (!image->sprite()) return;
    w = image->sprite()->rect().width;
    h = image->sprite()->rect().height;
  } else if (auto* raw = gameObject()->GetComponent<ui::RawImage>()) {
    if (!textureSize(raw->texture().get(), w, h)) return;
  } else {
    return;
  }
  ui::RectTransform* rt = ui::RectTransform::of(gameObject());
  const float sw = static_cast<float>(engine::Screen::width()), sh = static_cast<float>(engine::Screen::height());
  // Pixels needed to cover the screen, divided by pixels per canvas unit. A 1000x1000 image on a
  // 1500x2668 screen needs 2.668, the canvas scale is 2, so k is 1.334 and the size 1334x1334,
  // which covers 750x1334.
  const float k = std::max(sw / w, sh / h) / std::min(sw / canvasResolutionX, sh / canvasResolutionY);
  // A zero image side makes k infinite or NaN, which is caught here before it reaches the layout.
  if (!rt || !(w > 0 && h > 0) || !std::isfinite(k)) {
    engine::Debug::LogError("[BGBestfit] {0}: cannot fit an image of {1}x{2}", gameObject()->name(), w, h);
    return;
  }
  rt->setOffsetMin({0, 0});
  rt->setOffsetMax({0, 0});
  rt->setSizeDelta({w * k, h * k});
}

}  // namespace shell
