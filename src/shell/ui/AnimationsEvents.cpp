/*
 * Both events share one Lua callback and are dropped silently while it is unset.
 */
#include "shell/ui/AnimationsEvents.h"

namespace shell {

void AnimationsEvents::startAniEvent(int32_t type) {
  if (eventCallBack) eventCallBack(type, 1);
}

void AnimationsEvents::stopAniEvent(int32_t type) {
  if (eventCallBack) eventCallBack(type, 0);
}

}  // namespace shell
