#pragma once

#include <array>
#include <memory>
#include <optional>

#include <glm/vec4.hpp>

#include "platform/engine/EnumNames.h"
#include "platform/render/DrawList.h"

namespace engine {
class Sprite;
}

namespace render {

// How a sprite fills its rectangle.
enum class SpriteDrawMode : uint8_t {
  Simple,  // stretched over the whole rectangle
  Sliced,  // borders kept at their size (times pixelsPerUnit), the centre and edges stretched
  Tiled,   // the centre repeated at its size, borders as Sliced
  Filled,  // a horizontal or vertical part of the sprite, `fillAmount` of it
};

inline constexpr auto kSpriteDrawModeNames = engine::enumNames<SpriteDrawMode>({{"Simple", SpriteDrawMode::Simple},
                                                                                {"Sliced", SpriteDrawMode::Sliced},
                                                                                {"Tiled", SpriteDrawMode::Tiled},
                                                                                {"Filled", SpriteDrawMode::Filled}});

enum class FillDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
inline constexpr auto kFillDirectionNames = engine::enumNames<FillDirection>({{"LeftToRight", FillDirection::LeftToRight},
                                                                              {"RightToLeft", FillDirection::RightToLeft},
                                                                              {"BottomToTop", FillDirection::BottomToTop},
                                                                              {"TopToBottom", FillDirection::TopToBottom}});

// One sprite to draw: what the UI image, raw image and sprite renderers hand to the drawing layer.
struct SpriteDraw {
  // The sprite; nullptr draws `color` as a solid rectangle (or `texture` when set).
  const engine::Sprite* sprite = nullptr;
  // Used when there is no sprite: the whole of it, or `uvRect` of it.
  const Framebuffer* texture = nullptr;
  Rect uvRect{0, 0, 1, 1};
  // The rectangle to fill, in target pixels: bottom-left, top-left, top-right, bottom-right.
  std::array<glm::vec2, 4> corners{};
  engine::Color color = engine::Color::white();
  SpriteDrawMode mode = SpriteDrawMode::Simple;
  bool fillCenter = true;
  // Target pixels per sprite pixel for borders and tiles (the canvas scale divided by the sprite's
  // pixels per unit over the reference's).
  float pixelsPerUnit = 1.0f;
  FillDirection fillDirection = FillDirection::LeftToRight;
  float fillAmount = 1.0f;
  std::optional<Rect> clip;
  SortKey key;
  QuadEffect effect = QuadEffect::None;
};

// Adds the quads of `draw` to `list`. A sprite whose rectangle lies outside its texture or is not
// positive, or non-finite numbers give an error log line and no quads (a rectangle partly outside is
// clamped to the texture, logged once per sprite); an unbound sprite gives no quads and says so once
// (Sprite::reportUnbound). Returns how many quads it added.
int appendSprite(DrawList& list, const SpriteDraw& draw);

}  // namespace render
