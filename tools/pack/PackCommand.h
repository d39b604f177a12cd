#pragma once

#include <string>

namespace pack {

// Packs SRC into OUT and reports on the terminal: every error with its file on standard error, a summary
// on standard output. Returns the process exit status (0 packed, 1 errors; OUT is then left unchanged).
int packAndReport(const std::string& src, const std::string& out);

}  // namespace pack
