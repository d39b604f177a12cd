// GKit's text operations: formatting, display lengths, escapes, check codes and encryption.
#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "platform/engine/Debug.h"
#include "shell/kit/AesEcb.h"
#include "shell/kit/Base64.h"
#include "shell/kit/GKit.h"
#include "shell/kit/PhoneKit.h"
#include "shell/kit/Utf16Units.h"

namespace shell {
namespace {

// A padding width beyond any real label, and a result beyond any real text: a hostile format cannot make
// the call allocate more.
constexpr size_t kMaxAlignment = 100000;
constexpr size_t kMaxFormatted = size_t{16} << 20;

int weight(const Utf16Units::Char& c) { return c.codePoint < 0x80 ? 1 : 2 * c.units(); }

void appendUnitEscape(std::string& out, uint32_t unit) { fmt::format_to(std::back_inserter(out), "\\u{0:04x}", unit); }

size_t unitCount(std::string_view text) {
  size_t n = 0;
  Utf16Units::forEach(text, [&](const Utf16Units::Char& c) { n += static_cast<size_t>(c.units()); });
  return n;
}

bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// One "{index[,alignment]}" after its opening brace; `at` ends past the closing one.
bool placeholder(std::string_view format, size_t& at, const std::vector<std::string>& values, std::string& out,
                 std::string* error) {
  size_t close = format.find('}', at);
  if (close == std::string_view::npos) return fail(error, fmt::format("a brace at {0} is not closed", at - 1));
  std::string_view body = format.substr(at, close - at);
  if (body.find(':') != std::string_view::npos)
    return fail(error, fmt::format("format specifiers are not supported (\"{{{0}}}\")", body));
  std::string_view indexText = body.substr(0, body.find(','));
  size_t index = 0;
  if (indexText.empty() || indexText.size() > 3 ||
      !std::all_of(indexText.begin(), indexText.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return fail(error, fmt::format("\"{{{0}}}\" is not a placeholder", body));
  for (char c : indexText) index = index * 10 + static_cast<size_t>(c - '0');
  if (index >= values.size())
    return fail(error, fmt::format("\"{{{0}}}\" has no value ({1} given)", body, values.size()));
  long alignment = 0;
  if (indexText.size() < body.size()) {
    std::string_view a = body.substr(indexText.size() + 1);
    bool negative = !a.empty() && a.front() == '-';
    if (negative) a.remove_prefix(1);
    if (a.empty() || a.size() > 6 || !std::all_of(a.begin(), a.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return fail(error, fmt::format("\"{{{0}}}\" has a bad alignment", body));
    alignment = std::stol(std::string(a));
    if (static_cast<size_t>(alignment) > kMaxAlignment)
      return fail(error, fmt::format("\"{{{0}}}\" pads too far", body));
    if (negative) alignment = -alignment;
  }
  const std::string& value = values[index];
  size_t width = static_cast<size_t>(std::abs(alignment));
  size_t units = width ? unitCount(value) : 0;
  size_t pad = units < width ? width - units : 0;
  if (out.size() + pad + value.size() > kMaxFormatted) return fail(error, "the result would pass 16 MB");
  if (alignment > 0) out.append(pad, ' ');
  out += value;
  if (alignment < 0) out.append(pad, ' ');
  at = close + 1;
  return true;
}

}  // namespace

std::optional<std::string> GKit::FormatStr(std::string_view format, const std::vector<std::string>& values,
                                           std::string* error) {
  std::string out;
  out.reserve(format.size());
  for (size_t at = 0; at < format.size();) {
    char c = format[at];
    if (c == '{' && at + 1 < format.size() && format[at + 1] == '{') {
      out.push_back('{');
      at += 2;
    } else if (c == '}' && at + 1 < format.size() && format[at + 1] == '}') {
      out.push_back('}');
      at += 2;
    } else if (c == '{') {
      ++at;
      if (!placeholder(format, at, values, out, error)) return std::nullopt;
    } else if (c == '}') {
      fail(error, fmt::format("a closing brace at {0} has no opening one", at));
      return std::nullopt;
    } else {
      out.push_back(c);
      ++at;
    }
  }
  return out;
}

int32_t GKit::GetStringLength(std::string_view text) {
  // The same weights as a walk through Utf16Units, without decoding: the lead byte says the weight once
  // the continuation bytes check out, and runs of ASCII go eight bytes at a time.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  auto cont = [p](size_t i) { return (p[i] & 0xC0) == 0x80; };
  int64_t total = 0;
  size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      uint64_t word;
      if (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ull) == 0)) {
        total += 8, i += 8;
      } else {
        total += 1, i += 1;
      }
    } else if (b >= 0xC2 && b <= 0xDF && i + 1 < n && cont(i + 1)) {
      total += 2, i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && i + 2 < n && cont(i + 1) && cont(i + 2) && (b != 0xE0 || p[i + 1] >= 0xA0)) {
      total += 2, i += 3;
    } else if (b >= 0xF0 && b <= 0xF4 && i + 3 < n && cont(i + 1) && cont(i + 2) && cont(i + 3) &&
               (b != 0xF0 || p[i + 1] >= 0x90) && (b != 0xF4 || p[i + 1] <= 0x8F)) {
      total += 4, i += 4;
    } else {
      total += 2, i += 1;  // a byte that starts no sequence: one U+FFFD
    }
  }
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

std::string GKit::GetStringCut(std::string_view text, int32_t length) {
  const int64_t limit = std::max<int64_t>(length, 2);
  int64_t sum = 0;
  for (size_t i = 0; i < text.size();) {
    Utf16Units::Char c = Utf16Units::at(text, i);
    sum += weight(c);
    if (sum > limit) return std::string(text.substr(0, i));
    i += c.size;
  }
  return std::string(text);
}

std::string GKit::EncodeNonAsciiCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Utf16Units::forEach(text, [&](const Utf16Units::Char& c) {
    if (c.codePoint < 0x80) {
      out.push_back(static_cast<char>(c.codePoint));
    } else if (c.units() == 2) {
      uint32_t v = c.codePoint - 0x10000;
      appendUnitEscape(out, 0xD800 + (v >> 10));
      appendUnitEscape(out, 0xDC00 + (v & 0x3FF));
    } else {
      appendUnitEscape(out, c.codePoint);
    }
  });
  return out;
}

std::string GKit::FilterEmojiString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Utf16Units::forEach(text, [&](const Utf16Units::Char& c) {
    if (c.units() == 2 || c.isSurrogate()) return;
    if (c.codePoint == '%') out.push_back('%');
    Utf16Units::append(out, c.codePoint);
  });
  return out;
}

bool GKit::StringHasEmoji(std::string_view text) {
  bool found = false;
  Utf16Units::forEach(text, [&](const Utf16Units::Char& c) { found = found || c.units() == 2 || c.isSurrogate(); });
  return found;
}

std::string GKit::EncodeXY(std::string_view j, std::string_view s) {
  std::string b = Base64::encodeUrlSafe(j);
  std::string input = b;
  input += s;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(input.data(), input.size(), digest, &size, EVP_md5(), nullptr);
  // Digits 8 to 23 of the 32: the middle eight bytes.
  for (unsigned i = 4; i < 12 && i < size; ++i) fmt::format_to(std::back_inserter(b), "{0:02x}", digest[i]);
  return b;
}

std::optional<std::string> GKit::EncryptText(std::string_view data, std::string_view cryptKey, std::string* error) {
  std::optional<std::string> cipher = AesEcb::encrypt(data, cryptKey, error);
  if (!cipher) return std::nullopt;
  return Base64::encode(*cipher);
}

std::optional<std::string> GKit::DecryptText(std::string_view data, std::string_view cryptKey, std::string* error) {
  std::optional<std::string> cipher = Base64::decode(data);
  if (!cipher) {
    if (error) *error = "the text is not Base64";
    return std::nullopt;
  }
  return AesEcb::decrypt(*cipher, cryptKey, error);
}

std::optional<std::string> GKit::DecryptTextSafely(std::string_view data, std::string_view cryptKey) {
  return DecryptText(data, cryptKey, nullptr);
}

const std::string& GKit::device32BitCryptKey() {
  if (deviceCryptKey_) return *deviceCryptKey_;
  deviceCryptKey_ = [] {
    std::string id = PhoneKit::DeviceUDID().value_or("");
    // The filler is a build setting: 32 bytes as hexadecimal digits.
    std::string_view filler = GS_DEVICE_KEY_FILLER;
    std::string out(32, '\0');
    for (size_t i = 0; i < 32; ++i) {
      unsigned char b;
      if (i < id.size()) {
        b = static_cast<unsigned char>(id[i]);
      } else {
        b = static_cast<unsigned char>(std::stoul(std::string(filler.substr(2 * i, 2)), nullptr, 16));
      }
      out[i] = b >= 128 ? '?' : static_cast<char>(b);
    }
    return out;
  }();
  return *deviceCryptKey_;
}

}  // namespace shell
