#pragma once

namespace shell {

// Describes the visual widgets for Lua.
void describeWidgetClasses();

}  // namespace shell
