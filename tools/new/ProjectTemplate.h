#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace newproject {

// One file of the project template: its path below the project and its text, in which "{{name}}" and
// "{{identifier}}" stand for the project's name and application identifier.
struct TemplateFile {
  const char* path;
  const char* text;
};
const std::vector<TemplateFile>& templateFiles();

// Writes a new content project into `dir`, which must not exist or be empty: an entry module that updates
// the content with a progress bar and the update's questions, restarts after an update and shows a first
// screen. Named after the folder ("My Game" from "my-game"). False with `error` set when nothing could be
// written or `dir` already holds something.
bool writeProject(const std::filesystem::path& dir, std::string& error);

}  // namespace newproject
