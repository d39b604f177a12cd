/*
 * Creates a starter project in a new or empty folder. The folder's name yields a title and an
 * identifier, which replace the placeholders in each template file before it is written. The first
 * failure ends the work with an error text, and files already written stay.
 */
#include "new/ProjectTemplate.h"

#include <cctype>
#include <fstream>


namespace newproject {
namespace fs = std::filesystem;

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the placeholder is
  // not expanded again. An empty placeholder would match forever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// "my-game_2" -> "My Game 2"
std::string titleOf(const std::string& folder) {
  std::string title;
  bool wordStart = true;
  for (char c : folder) {
    if (c == '-' || c == '_' || c == ' ' || c == '.') {
      // Leading separators add nothing and a run of them adds one space: "--my__game" gives "My
      // Game".
      if (!title.empty() && title.back() != ' ') title += ' ';
      wordStart = true;
    } else {
      title += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      wordStart = false;
    }
  }
  while (!title.empty() && title.back() == ' ') title.pop_back();
  return title.empty() ? "New Game" : title;
}

// "com.example." and the folder's letters and digits, lower-cased.
std::string identifierOf(const std::string& folder) {
  std::string id;
  for (char c : folder) {
    if (std::isalnum(static_cast<unsigned char>(c))) id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // "my-game_2" gives "com.example.mygame2"; a name without letters or digits falls back to
  // "game", and a long one is cut to 100 characters.
  return "com.example." + (id.empty() ? std::string("game") : id.substr(0, 100));
}

}  // namespace

bool writeProject(const fs::path& dir, std::string& error) {
  std::error_code ec;
  if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
    error = dir.string() + " already exists and is not an empty folder";
    return false;
  }
  const std::string folder = fs::absolute(dir).lexically_normal().filename().string();
  const std::string name = titleOf(folder);
  const std::string identifier = identifierOf(folder);
  for (const TemplateFile& file : templateFiles()) {
    std::string text = file.text;
    replaceAll(text, "{{name}}", name);
    replaceAll(text, "{{identifier}}", identifier);
    const fs::path path = dir / file.path;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Flushing brings out errors still hidden by buffering; a folder that could not be created
    // also shows here, since the file then fails to open.
    if (!out.flush()) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  fs::create_directories(dir / "assets", ec);
  if (ec) {
    error = "cannot create " + (dir / "assets").string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace newproject
