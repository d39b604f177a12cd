#include "shell/ui/DoRotate.h"

#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"

namespace shell {

void DoRotate::Start() {
  engine::Transform* t = transform();
  auto sequence = tween::Tweens::NewSequence();
  for (float z : {180.0f, 360.0f}) {
    auto half = tween::Tweens::Rotate(t, {0, 0, z}, speed);
    half->SetEase(ease);
    sequence->Append(half);
  }
  sequence->SetTarget(t);
  sequence->SetLoops(-1).SetUnscaledTime(true);
}

}  // namespace shell
