/*
 * Turns archive entries into decoded data, and gathers a document together with what it refers to.
 * decode() reads the bytes and dispatches on the kind the name implies; faults travel in the
 * entry's error rather than as a missing result. decodeWithReferences() repeats this over a work
 * list, feeding the references of each parsed document back into it, with one budget for all the
 * reads.
 */
#include "platform/assets/EntryDecoder.h"

#include "platform/assets/AssetLoadContext.h"
#include "platform/assets/BundleArchive.h"
#include "platform/assets/Font.h"
#include "platform/assets/ImageDecoder.h"
#include "platform/engine/JsonText.h"

namespace engine {
namespace {

// Enough for any real document tree; a bound on what one load reads ahead.
constexpr size_t kMaxPrefetchedEntries = 256;
// Prefetching is an optimisation: deeper parts of a document are simply not looked at here.
constexpr int kMaxDepth = 64;
// Object trees nest two JSON levels per generation (an object in a "children" array); the readers that
// walk them recurse, so the parse bounds them.
constexpr unsigned kMaxDocumentDepth = 256;

// Appends in document order and keeps duplicates; the caller filters them.
void collectReferences(const rapidjson::Value& value, std::vector<std::string>& out, int depth = 0) {
  if (depth > kMaxDepth) return;
  if (value.IsObject()) {
    if (AssetLoadContext::isReference(value)) {
      const auto& path = value[AssetLoadContext::kReferenceKey];
      out.push_back(AssetPath::entryName({path.GetString(), path.GetStringLength()}));
      // A reference is a leaf: its other members are not searched.
      return;
    }
    for (const auto& member : value.GetObject()) collectReferences(member.value, out, depth + 1);
  } else if (value.IsArray()) {
    for (const auto& item : value.GetArray()) collectReferences(item, out, depth + 1);
  }
}

}  // namespace

DecodedEntry EntryDecoder::decode(const BundleArchive& archive, const std::string& name,
                                  BundleArchive::ReadBudget* budget) {
  std::string error;
  auto bytes = archive.read(name, &error, budget);
  if (!bytes) {
    // The name and kind are filled in even on failure, so the entry can be stored and reported
    // like any other.
    DecodedEntry failed;
    failed.name = name;
    failed.kind = AssetPath::kindOf(name);
    failed.error = error;
    return failed;
  }
  return decode(name, std::move(*bytes));
}

DecodedEntry EntryDecoder::decode(std::string name, std::string bytes) {
  DecodedEntry entry;
  // The kind is taken before the name is moved from.
  entry.kind = AssetPath::kindOf(name);
  entry.name = std::move(name);
  switch (entry.kind) {
    case EntryKind::Image:
      entry.image = ImageDecoder::decode(bytes, &entry.error);
      break;
    case EntryKind::Audio:
      entry.audio = AudioInfoReader::read(bytes, &entry.error);
      if (entry.audio) entry.bytes = std::move(bytes);  // the clip decodes them when it plays
      break;
    case EntryKind::Text:
      entry.bytes = std::move(bytes);
      break;
    case EntryKind::Font:
      entry.error = Font::fileFault(bytes);
      // An empty fault text leaves ok() true, so bytes are kept only for a font that passed the
      // check.
      if (entry.ok()) entry.bytes = std::move(bytes);
      break;
    case EntryKind::Scene:
    case EntryKind::Document: {
      auto document = std::make_shared<rapidjson::Document>();
      std::string error;
      if (!JsonText::Parse(bytes, *document, error, kMaxDocumentDepth)) {
        entry.error = "not a JSON document: " + error;
      } else if (!document->IsObject() || !document->HasMember("type") || !(*document)["type"].IsString()) {
        entry.error = "the document has no \"type\"";
      } else {
        entry.document = std::move(document);
      }
      break;
    }
  }
  return entry;
}

// The name must already be lower-cased, as the archive's index is. The list is worked from the
// back: if a refers to b and c, and b back to a, the order is a, c, b, and the second a is
// skipped.
DecodedEntries EntryDecoder::decodeWithReferences(const BundleArchive& archive, const std::string& name) {
  DecodedEntries entries;
  BundleArchive::ReadBudget budget;
  std::vector<std::string> pending{name};
  while (!pending.empty() && entries.size() < kMaxPrefetchedEntries) {
    std::string next = std::move(pending.back());
    pending.pop_back();
    // The first test ends reference cycles, and since failed entries are stored too, they are not
    // read again. The second passes over names this archive does not hold.
    if (entries.contains(next) || !archive.contains(next)) continue;
    // An entry too big for the remaining budget comes back with an error and the loop goes on, so
    // a smaller one may still fit.
    DecodedEntry entry = decode(archive, next, &budget);
    if (entry.document) {
      for (auto& reference : referencedEntries(*entry.document)) pending.push_back(std::move(reference));
    }
    entries.emplace(next, std::move(entry));
  }
  return entries;
}

std::vector<std::string> EntryDecoder::referencedEntries(const rapidjson::Value& document) {
  std::vector<std::string> out;
  collectReferences(document, out);
  return out;
}

}  // namespace engine
