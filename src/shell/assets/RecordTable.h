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
// The index is an open-addressing table of positions in the record list, each with 32 bits of its name's
// hash, so a probe compares names only when those bits match and a name is stored once (in its record);
// loading 100k records costs no allocation per record. A record's name must not change while it is in
// the table (lookups would miss it; nothing worse).
template <class T>
class RecordTable {
 public:
  using Records = std::vector<std::shared_ptr<T>>;

  // Moves the record in. False, with nothing changed and `record` left as it was, when a record of that
  // name is already present.
  bool Insert(std::shared_ptr<T>&& record) {
    if ((_records.size() + 1) * 2 > _slots.size()) Rehash(std::max<std::size_t>(16, _slots.size() * 2));
    std::size_t hash = NameHash{}(record->name);
    Slot& slot = _slots[Probe(record->name, hash)];
    if (slot.index != Empty) return false;
    slot = {static_cast<std::uint32_t>(_records.size()), TagOf(hash)};
    _records.push_back(std::move(record));
    return true;
  }

  // Into an empty table, takes the whole list as its own (no record is moved or counted again). False,
  // with the table left empty and `duplicate` set to the name, when two records share a name.
  bool Adopt(Records&& records, std::string& duplicate) {
    if (!_records.empty()) {
      for (auto& record : records) {
        if (!Insert(std::move(record))) {
          duplicate = std::string(std::string_view(record->name));
          return false;
        }
      }
      return true;
    }
    _records = std::move(records);
    std::size_t slots = 16;
    while (slots < _records.size() * 2) slots *= 2;
    _slots.assign(slots, Slot{});
    for (std::uint32_t index = 0; index < _records.size(); ++index) {
      std::string_view name = _records[index]->name;
      std::size_t hash = NameHash{}(name);
      Slot& slot = _slots[Probe(name, hash)];
      if (slot.index != Empty) {
        duplicate = std::string(name);
        Clear();
        return false;
      }
      slot = {index, TagOf(hash)};
    }
    return true;
  }

  std::shared_ptr<T> Find(std::string_view name) const {
    if (_records.empty()) return nullptr;
    std::uint32_t index = _slots[Probe(name, NameHash{}(name))].index;
    return index == Empty ? nullptr : _records[index];
  }
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }

  void Reserve(std::size_t count) {
    _records.reserve(count);
    std::size_t slots = 16;
    while (slots < count * 2) slots *= 2;
    if (slots > _slots.size()) Rehash(slots);
  }
  void Clear() {
    _records.clear();
    _slots.clear();
  }

  std::size_t size() const { return _records.size(); }
  bool empty() const { return _records.empty(); }
  typename Records::const_iterator begin() const { return _records.begin(); }
  typename Records::const_iterator end() const { return _records.end(); }
  const Records& Values() const { return _records; }

 private:
  static constexpr std::uint32_t Empty = UINT32_MAX;
  struct Slot {
    std::uint32_t index = Empty;  // position in _records
    std::uint32_t tag = 0;        // the upper bits of the name's hash
  };
  static std::uint32_t TagOf(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  // The slot that holds `name`, or the empty slot where it would go. The table is never more than
  // half full, so the probe always ends. (Adopt probes while filling: only positions already filed
  // are compared, as only they are in slots.)
  std::size_t Probe(std::string_view name, std::size_t hash) const {
    std::size_t mask = _slots.size() - 1;
    std::uint32_t tag = TagOf(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = _slots[i];
      if (slot.index == Empty || (slot.tag == tag && _records[slot.index]->name == name)) return i;
    }
  }

  // Sized up front by Reserve, so this runs rarely: the hashes are computed again rather than kept.
  void Rehash(std::size_t slotCount) {
    _slots.assign(slotCount, Slot{});
    std::size_t mask = slotCount - 1;
    for (std::uint32_t index = 0; index < _records.size(); ++index) {
      std::size_t hash = NameHash{}(_records[index]->name);
      std::size_t i = hash & mask;
      while (_slots[i].index != Empty) i = (i + 1) & mask;
      _slots[i] = {index, TagOf(hash)};
    }
  }

  Records _records;
  std::vector<Slot> _slots;  // a power of two in size
};

}  // namespace shell
