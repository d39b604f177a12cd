#pragma once

#include "platform/engine/JsonText.h"

namespace pack {

// JSON files of a content project, parsed with errors that say where the text went wrong.
using engine::JsonText;

}  // namespace pack
