#pragma once

#include <rapidjson/document.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/AssetPath.h"
#include "platform/assets/AudioInfoReader.h"
#include "platform/assets/BundleArchive.h"
#include "platform/assets/PngDecoder.h"

namespace engine {

// An entry read and decoded, ready for the main thread to make an asset of.
struct DecodedEntry {
  std::string name;
  EntryKind kind = EntryKind::Document;
  std::string bytes;  // text, font and audio entries
  std::optional<DecodedImage> image;
  std::optional<AudioInfo> audio;
  std::shared_ptr<rapidjson::Document> document;  // documents and scenes
  std::string error;                              // set when reading or decoding failed

  bool ok() const { return error.empty(); }
};

using DecodedEntries = std::map<std::string, DecodedEntry, std::less<>>;

// Reads entries of an archive and decodes them by kind: the part of a load that may run on a
// background thread.
class EntryDecoder {
 public:
  // Reads within `budget` (a budget of its own when none is given).
  static DecodedEntry decode(const BundleArchive& archive, const std::string& name,
                             BundleArchive::ReadBudget* budget = nullptr);
  static DecodedEntry decode(std::string name, std::string bytes);
  // The entry and, for documents, the entries of this archive that it references, and theirs, so that
  // creating the asset on the main thread needs no further reads. They are one load: one budget.
  static DecodedEntries decodeWithReferences(const BundleArchive& archive, const std::string& name);
  // Entry names of every asset reference ({"$asset": path}) anywhere in a document.
  static std::vector<std::string> referencedEntries(const rapidjson::Value& document);
};

}  // namespace engine
