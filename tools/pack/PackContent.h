#pragma once

#include <string>

#include "pack/PackResult.h"

namespace pack {

// Packs the content project `src` (content.json, lua/, assets/, optional gateway.json) into
// `out`/package (what the application package ships) and `out`/server (what the content server serves).
// Every error found is reported, each with its file; when there is any, nothing in `out` changes. The
// same input gives byte-identical trees.
PackResult packContent(const std::string& src, const std::string& out);

}  // namespace pack
