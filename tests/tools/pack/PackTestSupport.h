#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "pack/PackResult.h"
#include "shell/assets/XChecklist.h"

namespace packtest {

// Source folder of a test fixture or of the demo content.
std::filesystem::path fixtureSource(const std::string& name);
std::filesystem::path demoSource(const std::string& name);

// Every file below `root`: "/"-separated relative path -> bytes.
std::map<std::string, std::string> readTree(const std::filesystem::path& root);
void copyTree(const std::filesystem::path& from, const std::filesystem::path& to);
void writeFile(const std::filesystem::path& path, const std::string& text);
std::string readFile(const std::filesystem::path& path);

// The checklist file at `path`, loaded as the shell loads it; null when it does not load.
std::shared_ptr<shell::XChecklist> loadChecklist(const std::filesystem::path& path);

// "file: message" lines, for failure messages.
std::string describe(const pack::PackResult& result);

}  // namespace packtest
