#include "shell/update/ComfirmCallback.h"

#include <utility>

namespace shell {

void ComfirmCallback::Invoke() {
  // Moved out first: the action may drop the last owner of this callback.
  auto action = std::exchange(_action, nullptr);
  if (action) action();
}

}  // namespace shell
