#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/ResponseHead.h"

namespace http {

// A Content-Range field: "bytes 5000-9999/10000", "bytes */10000" or "bytes 0-99/*".
struct ContentRange {
  std::optional<uint64_t> first;  // none for "bytes */total"
  std::optional<uint64_t> last;
  std::optional<uint64_t> total;  // none for ".../*"
};
std::optional<ContentRange> parseContentRange(std::string_view value);

// Whether a final reply is content: only a 2xx status is (0 stands for a local file read).
inline bool isContentStatus(long status) { return status == 0 || (status >= 200 && status < 300); }

// What a reply to a request for the bytes from `offset` on means for the partial file of `offset` bytes.
enum class RangeReply {
  Append,    // 206 that continues the partial file exactly
  Restart,   // the whole file came (200): the partial file starts over
  Satisfied, // 416 whose stated length is the partial file's: nothing was left to send
  Refuse,    // anything else: not to be stored
};
// `guard` is what the first reply said about the file; a 416 completes only when it confirms the length.
struct ResumeGuard;
RangeReply classifyRangeReply(long status, std::optional<std::string_view> contentRange, uint64_t offset,
                              const ResumeGuard* guard, std::optional<std::string_view> validator);

// What the first reply said about a file, kept beside its partial file so that a later range request can
// ask for the rest of that very version (If-Range) and tell a finished file from a changed one.
struct ResumeGuard {
  std::string validator;          // the ETag, or else the Last-Modified date
  std::optional<uint64_t> total;  // the whole file's length, when the reply said

  // The guard of a full or partial reply; none when it names no validator (such a file cannot resume).
  static std::optional<ResumeGuard> fromHead(const ResponseHead& head, uint64_t offset);
  // The validator field of a head: a strong ETag first, else Last-Modified.
  static std::optional<std::string> validatorOf(const ResponseHead& head);
  static std::optional<ResumeGuard> read(const std::string& path);
  // Plain write: a lost guard only means the next attempt starts over.
  static bool write(const std::string& path, const ResumeGuard& guard);

  std::string text() const;
  static std::optional<ResumeGuard> parse(std::string_view text);
};

// The guard's file beside a partial file.
inline std::string guardPathOf(const std::string& partialPath) { return partialPath + ".validator"; }

}  // namespace http
