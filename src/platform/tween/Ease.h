#pragma once

#include <optional>
#include <string_view>

#include "platform/engine/EnumNames.h"

namespace tween {

// The easing curves: how a tween's progress (0 at its start, 1 at its end) maps to the share of the change
// applied. In-curves start slowly, out-curves end slowly, in-out curves do both.
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};
inline constexpr auto kEaseNames = engine::enumNames<Ease>({
    {"Linear", Ease::Linear},         {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},       {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},
    {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},         {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},   {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},
    {"InOutCirc", Ease::InOutCirc},   {"InElastic", Ease::InElastic},   {"OutElastic", Ease::OutElastic},
    {"InOutElastic", Ease::InOutElastic}, {"InBack", Ease::InBack},     {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},   {"InBounce", Ease::InBounce},     {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
});

// The eased value of progress `t` (clamped to 0..1); every curve gives 0 at 0 and 1 at 1. Elastic and back
// curves overshoot in between.
float evaluate(Ease ease, float t);

// The curve of a name as assets and Lua write it ("OutCubic", "linear"; case-insensitive).
std::optional<Ease> easeNamed(std::string_view name);
std::string_view nameOf(Ease ease);

}  // namespace tween
