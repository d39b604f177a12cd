/*
 * Chooses the class name for messages, falling back to the C++ type.
 */
#include "platform/luavm/ClassInfo.h"

namespace luavm {

const std::string& ClassInfo::displayName() const { return name.empty() ? typeName : name; }

}  // namespace luavm
