/*
 * Hands the object's world rectangle and the unscaled time to shaders as global values once per
 * update; an object without a RectTransform publishes nothing.
 */
#include "shell/ui/UIClipMask.h"

#include "platform/engine/Time.h"
#include "platform/render/Shader.h"
#include "platform/ui/RectTransform.h"

namespace shell {

void UIClipMask::Update() {
  ui::RectTransform* rt = ui::RectTransform::of(gameObject());
  if (!rt) return;
  const auto corners = rt->GetWorldCorners();  // lower-left, upper-left, upper-right, lower-right
  // Two opposite corners are enough for a box along the axes, so a rotated rectangle is not
  // described exactly.
  render::Shader::SetGlobalFloat("_CornerMinX", corners[0].x);
  render::Shader::SetGlobalFloat("_CornerMinY", corners[0].y);
  render::Shader::SetGlobalFloat("_CornerMaxX", corners[2].x);
  render::Shader::SetGlobalFloat("_CornerMaxY", corners[2].y);
  render::Shader::SetGlobalFloat("_UnscaleTime", static_cast<float>(engine::Time::unscaledTime()));
}

}  // namespace shell
