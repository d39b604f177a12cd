/*
 * Decides from a reply's status, its Content-Range and the saved guard what becomes of a partial
 * file. A guard is built from a reply's head, stored as two lines of text, and read back for a
 * later attempt, where classifyRangeReply() weighs it against the new reply. Parsing is strict: a
 * malformed field or guard yields none instead of a partly filled value.
 */
#include "platform/http/Resume.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/engine/Files.h"

namespace http {
namespace {

std::optional<uint64_t> parseNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  // from_chars skips no spaces and takes no sign for an unsigned type. With the check of the end
  // pointer, "12x" and a number too large for 64 bits both yield none.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool validValidator(std::string_view text) {
  // The count of 3 makes the NUL part of the searched set. Line breaks must stay out because
  // text() ends the validator with one.
  return !text.empty() && text.size() <= 1024 && text.find_first_of("\r\n\0", 0, 3) == std::string_view::npos;
}

}  // namespace

std::optional<ContentRange> parseContentRange(std::string_view value) {
  constexpr std::string_view unit = "bytes ";
  if (!value.starts_with(unit)) return std::nullopt;
  value.remove_prefix(unit.size());
  auto slash = value.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  ContentRange range;
  std::string_view span = value.substr(0, slash);
  std::string_view total = value.substr(slash + 1);
  if (total != "*") {
    range.total = parseNumber(total);
    if (!range.total) return std::nullopt;
  }
  if (span == "*") {
    if (!range.total) return std::nullopt;  // "bytes */*" says nothing
    return range;
  }
  auto dash = span.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  range.first = parseNumber(span.substr(0, dash));
  range.last = parseNumber(span.substr(dash + 1));
  if (!range.first || !range.last || *range.last < *range.first) return std::nullopt;
  // The last position is inclusive: for a total of 10000 the highest one allowed is 9999.
  if (range.total && *range.last >= *range.total) return std::nullopt;
  return range;
}

RangeReply classifyRangeReply(long status, std::optional<std::string_view> contentRange, uint64_t offset,
                              const ResumeGuard* guard, std::optional<std::string_view> validator) {
  if (status == 200 || status == 0) return RangeReply::Restart;
  auto range = contentRange ? parseContentRange(*contentRange) : std::nullopt;
  // With an offset of 5000, "bytes 5000-9999/10000" continues the file, while "bytes
  // 4000-9999/10000" is refused, since appending it would repeat 1000 bytes.
  if (status == 206) {
    if (!range || range->first != offset) return RangeReply::Refuse;
    // A partial reply of another length than the first reply named is of another version.
    if (guard && guard->total && range->total && *guard->total != *range->total) return RangeReply::Refuse;
    return RangeReply::Append;
  }
  if (status == 416) {
    // Complete only when the first reply's length and validator both confirm it.
    if (!range || range->first || range->total != offset) return RangeReply::Refuse;
    // An empty total compares unequal to a number, so a guard without a length confirms nothing.
    if (!guard || guard->total != offset) return RangeReply::Refuse;
    if (validator && *validator != guard->validator) return RangeReply::Refuse;
    return RangeReply::Satisfied;
  }
  return RangeReply::Refuse;
}

std::optional<std::string> ResumeGuard::validatorOf(const ResponseHead& head) {
  // A weak ETag may not be used with If-Range.
  if (auto etag = head.headers.find("ETag"); etag && !etag->starts_with("W/") && validValidator(*etag)) return etag;
  if (auto modified = head.headers.find("Last-Modified"); modified && validValidator(*modified)) return modified;
  return std::nullopt;
}

std::optional<ResumeGuard> ResumeGuard::fromHead(const ResponseHead& head, uint64_t offset) {
  auto validator = validatorOf(head);
  if (!validator) return std::nullopt;
  ResumeGuard guard{*validator, std::nullopt};
  // The content length of a 206 covers only the part sent, so the whole length is taken from
  // Content-Range.
  if (head.status == 206) {
    if (auto range = parseContentRange(head.headers.find("Content-Range").value_or(""))) guard.total = range->total;
  } else if (head.contentLength) {
    guard.total = offset + *head.contentLength;
  }
  return guard;
}

std::string ResumeGuard::text() const {
  return validator + "\n" + (total ? std::to_string(*total) : std::string()) + "\n";
}

std::optional<ResumeGuard> ResumeGuard::parse(std::string_view text) {
  auto newline = text.find('\n');
  if (newline == std::string_view::npos) return std::nullopt;
  ResumeGuard guard;
  guard.validator = std::string(text.substr(0, newline));
  if (!validValidator(guard.validator)) return std::nullopt;
  std::string_view rest = text.substr(newline + 1);
  if (auto end = rest.find('\n'); end != std::string_view::npos) rest = rest.substr(0, end);
  // An empty second line means the length was not known; one that is not a number voids the whole
  // guard.
  if (!rest.empty()) {
    guard.total = parseNumber(rest);
    if (!guard.total) return std::nullopt;
  }
  return guard;
}

std::optional<ResumeGuard> ResumeGuard::read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Enough for the longest accepted validator, 1024 bytes, plus a total of at most 20 digits and
  // both line ends.
  std::string text(2048, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return parse(text);
}

bool ResumeGuard::write(const std::string& path, const ResumeGuard& guard) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << guard.text();
  // Flushing first lets a failed write show in the stream state; a failed open shows there too.
  return static_cast<bool>(out.flush());
}

}  // namespace http
