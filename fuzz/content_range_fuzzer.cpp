// Replies to a range request: status, Content-Range and validator as a server may send them, against a
// partial file and the guard kept beside it. The classification must never take a reply that does not
// continue the partial file (or confirm it whole) for one that does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/http/Resume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  const long statuses[] = {200, 206, 416, 0, 302, 304, 404, 500};
  const long status = statuses[data[0] % 8];
  uint64_t offset = 0;
  for (int i = 1; i < 9; ++i) offset = (offset << 8) | data[i];
  offset %= uint64_t{1} << 40;
  const bool withGuard = data[9] & 1;
  const bool withValidator = data[9] & 2;
  std::string_view rest(reinterpret_cast<const char*>(data + 10), size - 10);
  // "<Content-Range>\n<validator>\n<guard text>"
  auto line = [&rest]() {
    auto end = rest.find('\n');
    std::string_view piece = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return piece;
  };
  const std::string_view contentRange = line();
  const std::string_view validator = line();
  auto guard = http::ResumeGuard::parse(rest);
  if (guard) {
    // What it wrote must read back the same.
    auto again = http::ResumeGuard::parse(guard->text());
    if (!again || again->validator != guard->validator || again->total != guard->total) std::abort();
  }
  auto range = http::parseContentRange(contentRange);
  if (range && range->first && range->last && *range->last < *range->first) std::abort();

  const auto reply = http::classifyRangeReply(status, contentRange, offset, withGuard && guard ? &*guard : nullptr,
                                              withValidator ? std::optional<std::string_view>(validator) : std::nullopt);
  switch (reply) {
    case http::RangeReply::Append:
      if (status != 206 || !range || range->first != offset) std::abort();
      break;
    case http::RangeReply::Satisfied:
      if (status != 416 || !guard || !withGuard || guard->total != offset || !range || range->total != offset) std::abort();
      if (withValidator && validator != guard->validator) std::abort();
      break;
    case http::RangeReply::Restart:
      if (status != 200 && status != 0) std::abort();
      break;
    case http::RangeReply::Refuse:
      break;
  }
  return 0;
}
