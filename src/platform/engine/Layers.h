#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The 32 named object layers that cameras, raycasters and content select objects by. Layers 0 to 7 are
// the built-in ones ("Default", "TransparentFX", "Ignore Raycast", "Water", "UI"); 8 to 31 are the
// project's own, with "Guide" (the tutorial pass-through layer) defined from the start. Main thread only.
class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;
  static constexpr int kUI = 5;
  static constexpr int kGuide = 8;
  static constexpr int kFirstUserLayer = 8;

  // The layer's index, or -1 for an unknown name.
  static int NameToLayer(std::string_view name);
  // The layer's name, "" for an unnamed or out-of-range layer.
  static std::string LayerToName(int layer);
  // A mask of the named layers; unknown names add nothing.
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
  static bool contains(uint32_t mask, int layer) {
    return layer >= 0 && layer < kCount && (mask & (1u << layer)) != 0;
  }
  static constexpr uint32_t kEverything = 0xffffffffu;

  // Names a user layer (8 to 31); false with an error log for a built-in or out-of-range index, or a
  // name another layer already has.
  static bool define(int layer, std::string name);
  // Back to the built-in table.
  static void reset();
};

// Sorting layers order what is drawn across canvases and renderers: a higher value draws later (in
// front). "Default" has value 0 and id 0; defined layers follow in the order given.
class SortingLayers {
 public:
  // The layer's id, or -1 for an unknown name.
  static int NameToID(std::string_view name);
  // The drawing value of a layer: its position in the order ("Default" counts as 0); 0 for unknown names.
  static int GetLayerValueFromName(std::string_view name);
  // Appends a layer in front of the existing ones; false with an error log for an empty or taken name.
  static bool define(std::string name);
  static void reset();
};

}  // namespace engine
