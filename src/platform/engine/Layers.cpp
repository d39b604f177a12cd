/*
 * Keeps two process-wide name tables: a fixed array of object layers, where the index is the bit
 * in a mask, and a growing list of sorting layers, where the position is both id and drawing
 * value. Lookups are linear searches by exact name, and both define methods use them to keep names
 * unique.
 */
#include "platform/engine/Layers.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/engine/Debug.h"

namespace engine {
namespace {

using Table = std::array<std::string, Layers::kCount>;

Table builtIn() {
  Table t;
  t[0] = "Default";
  t[1] = "TransparentFX";
  t[2] = "Ignore Raycast";
  t[4] = "Water";
  t[5] = "UI";
  t[Layers::kGuide] = "Guide";
  return t;
}

Table& table() {
  static Table t = builtIn();
  return t;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so without this check an empty name would match the first of
  // them, layer 3 in the built-in table.
  if (name.empty()) return -1;
  const Table& t = table();
  for (int i = 0; i < kCount; ++i)
    if (t[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return {};
  return table()[static_cast<size_t>(layer)];
}

// With the built-in table, "Default" and "UI" give bits 0 and 5, so the mask is 1 + 32 = 33.
uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view name : names)
    if (int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
  return mask;
}

bool Layers::define(int layer, std::string name) {
  if (layer < kFirstUserLayer || layer >= kCount) {
    Debug::LogError("[Layers.define] layer {0} is not a user layer ({1} to {2})", layer, kFirstUserLayer,
                    kCount - 1);
    return false;
  }
  // Giving a layer the name it already has is accepted. An empty name finds no owner, so it passes
  // too and leaves the layer unnamed.
  if (int existing = NameToLayer(name); existing >= 0 && existing != layer) {
    Debug::LogError("[Layers.define] the name {0} already belongs to layer {1}", name, existing);
    return false;
  }
  table()[static_cast<size_t>(layer)] = std::move(name);
  return true;
}

void Layers::reset() {
  table() = builtIn();
  SortingLayers::reset();
}

namespace {

std::vector<std::string>& sortingLayers() {
  static std::vector<std::string> names{"Default"};
  return names;
}

}  // namespace

int SortingLayers::NameToID(std::string_view name) {
  auto& names = sortingLayers();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// An unknown name gives -1, which the maximum turns into 0, the value of "Default".
int SortingLayers::GetLayerValueFromName(std::string_view name) { return std::max(0, NameToID(name)); }

bool SortingLayers::define(std::string name) {
  if (name.empty() || NameToID(name) >= 0) {
    Debug::LogError("[SortingLayers.define] the sorting layer name \"{0}\" is empty or taken", name);
    return false;
  }
  sortingLayers().push_back(std::move(name));
  return true;
}

void SortingLayers::reset() { sortingLayers() = {"Default"}; }

}  // namespace engine
