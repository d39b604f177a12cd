/*
 * Turns asset paths into entry names and picks the way an entry's bytes are read from its
 * extension. The functions keep no state and work on text alone, without looking at a file or
 * bundle. Extension and stem share one rule for where the last segment splits, and kindOf compares
 * the lower-cased extension with fixed tables.
 */
#include "platform/assets/AssetPath.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// Entries here and in the tables below need lower case and the leading point, since listed
// compares them exactly with what extension returns.
constexpr std::array<std::string_view, 3> kImageExtensions = {".png", ".jpg", ".jpeg"};
constexpr std::array<std::string_view, 6> kAudioExtensions = {".wav", ".ogg",  ".flac",
                                                              ".aif", ".aiff", ".mp3"};
constexpr std::array<std::string_view, 9> kTextExtensions = {".txt", ".json", ".bytes", ".csv", ".xml",
                                                             ".lua", ".html", ".md",    ".yaml"};

constexpr std::array<std::string_view, 3> kFontExtensions = {".ttf", ".otf", ".ttc"};

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view extension) {
  return std::find(list.begin(), list.end(), extension) != list.end();
}

std::string_view lastSegment(std::string_view name) {
  auto slash = name.find_last_of('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace

std::string AssetPath::lower(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string AssetPath::entryName(std::string_view assetPath) {
  std::string name = lower(assetPath);
  while (!name.empty() && name.front() == '/') name.erase(0, 1);
  // Checked after lower-casing and dropping leading slashes, so a full entry name is not given the
  // root twice. An empty path gives the root itself.
  if (name.starts_with(kRoot)) return name;
  return std::string(kRoot) + name;
}

std::string AssetPath::extension(std::string_view name) {
  std::string_view last = lastSegment(name);
  auto dot = last.find_last_of('.');
  // A point that opens the segment starts no extension: ".png" gives "" here and ".png" from stem.
  if (dot == std::string_view::npos || dot == 0) return {};
  return lower(last.substr(dot));
}

std::string AssetPath::stem(std::string_view name) {
  std::string_view last = lastSegment(name);
  auto dot = last.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(last);
  return std::string(last.substr(0, dot));
}

EntryKind AssetPath::kindOf(std::string_view name) {
  std::string ext = extension(name);
  if (listed(kImageExtensions, ext)) return EntryKind::Image;
  if (listed(kAudioExtensions, ext)) return EntryKind::Audio;
  if (listed(kTextExtensions, ext)) return EntryKind::Text;
  if (listed(kFontExtensions, ext)) return EntryKind::Font;
  if (ext == ".scene") return EntryKind::Scene;
  // Unknown extensions and names without one, such as "hero.prefab" or "hero", land here.
  return EntryKind::Document;
}

}  // namespace engine
