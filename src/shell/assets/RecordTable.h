#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Hashes std::string keys so that maps can be searched with a std::string_view without a copy.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// Records of one kind keyed by their `name`: one hash probe per lookup, enumerated in insertion order.
// The index is an open-addressing table of positions in the record list, so a name is stored once (in
// its record) and loading 100k records costs no allocation per record. A record's name must not change
// while it is in the table (lookups would miss it; nothing worse).
template <class T>
class RecordTable {
 public:
  using Records = std::vector<std::shared_ptr<T>>;

  // Moves the record in. False, with nothing changed and `record` left as it was, when a record of that
  // name is already present.
  bool Insert(std::shared_ptr<T>&& record) {
    if ((_records.size() + 1) * 2 > _slots.size()) Rehash(std::max<std::size_t>(16, _slots.size() * 2));
    std::size_t hash = NameHash{}(record->name);
    std::size_t slot = Probe(record->name, hash);
    if (_slots[slot] != Empty) return false;
    _slots[slot] = static_cast<std::uint32_t>(_records.size());
    _hashes.push_back(hash);
    _records.push_back(std::move(record));
    return true;
  }

  std::shared_ptr<T> Find(std::string_view name) const {
    if (_records.empty()) return nullptr;
    std::uint32_t index = _slots[Probe(name, NameHash{}(name))];
    return index == Empty ? nullptr : _records[index];
  }
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }

  void Reserve(std::size_t count) {
    _records.reserve(count);
    _hashes.reserve(count);
    std::size_t slots = 16;
    while (slots < count * 2) slots *= 2;
    if (slots > _slots.size()) Rehash(slots);
  }
  void Clear() {
    _records.clear();
    _hashes.clear();
    _slots.clear();
  }

  std::size_t size() const { return _records.size(); }
  bool empty() const { return _records.empty(); }
  typename Records::const_iterator begin() const { return _records.begin(); }
  typename Records::const_iterator end() const { return _records.end(); }
  const Records& Values() const { return _records; }

 private:
  static constexpr std::uint32_t Empty = UINT32_MAX;

  // The slot that holds `name`, or the empty slot where it would go. The table is never more than
  // half full, so the probe always ends.
  std::size_t Probe(std::string_view name, std::size_t hash) const {
    std::size_t mask = _slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      std::uint32_t index = _slots[slot];
      if (index == Empty || (_hashes[index] == hash && _records[index]->name == name)) return slot;
    }
  }

  void Rehash(std::size_t slotCount) {
    _slots.assign(slotCount, Empty);
    std::size_t mask = slotCount - 1;
    for (std::uint32_t index = 0; index < _records.size(); ++index) {
      std::size_t slot = _hashes[index] & mask;
      while (_slots[slot] != Empty) slot = (slot + 1) & mask;
      _slots[slot] = index;
    }
  }

  Records _records;
  std::vector<std::size_t> _hashes;   // hash of each record's name, by position
  std::vector<std::uint32_t> _slots;  // positions in _records, or Empty; a power of two in size
};

}  // namespace shell
