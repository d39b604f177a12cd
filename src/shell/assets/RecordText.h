#pragma once

#include <fmt/format.h>

#include <compare>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace shell::checklist {

// A record's text (a file's name, a dependency): a view into the storage that the checklist file was
// read into, so that a million records cost no allocation per name, or a copy of its own for text set
// in code. Copying always copies the characters, so a copy never depends on where the original lives.
// Reads like a std::string_view and converts to std::string where one is wanted; always NUL-terminated.
class Text {
 public:
  Text() = default;
  Text(std::string_view text) { Own(text); }
  Text(const std::string& text) { Own(text); }
  Text(const char* text) { Own(text); }
  Text(const Text& other) { Own(other.view()); }
  Text(Text&& other) noexcept : _data(other._data), _size(other._size), _owned(other._owned) { other.Forget(); }
  ~Text() { Free(); }

  Text& operator=(const Text& other) { return Assign(other.view()); }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      Free();
      _data = other._data;
      _size = other._size;
      _owned = other._owned;
      other.Forget();
    }
    return *this;
  }
  Text& operator=(std::string_view text) { return Assign(text); }
  Text& operator=(const std::string& text) { return Assign(text); }
  Text& operator=(const char* text) { return Assign(text); }

  // Text that outlives this object and is followed by a NUL byte (the storage of a checklist read).
  static Text View(const char* data, std::size_t size) {
    Text text;
    text._data = data;
    text._size = static_cast<std::uint32_t>(size);
    return text;
  }

  std::string_view view() const { return {_data, _size}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }
  operator std::string() const { return str(); }

  const char* data() const { return _data; }
  const char* c_str() const { return _data; }
  std::size_t size() const { return _size; }
  std::size_t length() const { return _size; }
  bool empty() const { return _size == 0; }
  bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
  bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }
  bool ends_with(char c) const { return view().ends_with(c); }

  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const Text& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const Text& a, const char* b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const Text& a, std::string_view b) { return a.view() <=> b; }
  friend std::ostream& operator<<(std::ostream& out, const Text& text) { return out << text.view(); }

 private:
  static constexpr char kEmpty[1] = {'\0'};

  void Own(std::string_view text) {
    if (text.empty()) return;
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    _data = copy;
    _size = static_cast<std::uint32_t>(text.size());
    _owned = true;
  }
  Text& Assign(std::string_view text) {
    Text copy(text);  // first, as `text` may lie in this object
    *this = std::move(copy);
    return *this;
  }
  void Free() {
    if (_owned) delete[] _data;
    Forget();
  }
  void Forget() {
    _data = kEmpty;
    _size = 0;
    _owned = false;
  }

  const char* _data = kEmpty;
  std::uint32_t _size = 0;
  bool _owned = false;
};

}  // namespace shell::checklist

template <>
struct fmt::formatter<shell::checklist::Text> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const shell::checklist::Text& text, Context& context) const {
    return fmt::formatter<std::string_view>::format(text.view(), context);
  }
};
