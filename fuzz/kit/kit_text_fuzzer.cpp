// GKit's text operations on any bytes (invalid UTF-8, lone surrogates, stray braces): each gives a result
// or a reason, and the rules hold that tie them together.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Debug.h"
#include "shell/kit/GKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using shell::GKit;
  static const bool quiet = [] {
    engine::Debug::setConsoleOutput(false);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  // Limits run from -16 to 239, so negative ones and zero (first byte 16) are tried too.
  const int32_t limit = static_cast<int32_t>(data[0]) - 16;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const int32_t length = GKit::GetStringLength(text);
  const std::string cut = GKit::GetStringCut(text, limit);
  if (cut.size() > text.size() || text.substr(0, cut.size()) != cut) __builtin_trap();
  // A cut that dropped something must fit the limit, but a length of up to 2 passes even for
  // limits below 2, such as -16.
  if (GKit::GetStringLength(cut) > std::max(limit, 2) && cut.size() < text.size()) __builtin_trap();
  if (cut.size() == text.size() && GKit::GetStringLength(cut) != length) __builtin_trap();

  const std::string escaped = GKit::EncodeNonAsciiCharacters(text);
  // The loop variable is unsigned on purpose: as a signed char, a byte from 0x80 up would be
  // negative and slip through.
  for (unsigned char c : escaped)
    if (c >= 0x80) __builtin_trap();
  const std::string filtered = GKit::FilterEmojiString(text);
  // Also catches a filter whose removals join the remaining pieces into a new emoji.
  if (GKit::StringHasEmoji(filtered)) __builtin_trap();

  std::string error;
  auto formatted = GKit::FormatStr(text, {"a", "bb", "", "\xf0\x9f\x98\x80"}, &error);
  if (!formatted && error.empty()) __builtin_trap();

  GKit::EncodeXY(text, "s");
  const std::string key = "0123456789abcdef";
  auto cipher = GKit::EncryptText(text, key, &error);
  if (!cipher || GKit::DecryptText(*cipher, key, &error) != std::string(text)) __builtin_trap();
  // This text was not made by EncryptText, so only returning matters here.
  GKit::DecryptTextSafely(text, key);
  GKit::ParseIdentifier(std::string(text));
  return 0;
}
