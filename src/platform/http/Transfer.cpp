/*
 * Runs one GET on a curl easy handle and turns curl's callbacks into listener calls. After
 * configure(), header lines build up head_, and body bytes go through takeBody() to memory, a file
 * or receiver chunks. emitHead() runs before any body is accepted, from takeBody() or, for a reply
 * without a body, from finish(). A callback that refuses the reply stores failure_ first and then
 * makes curl stop, so finish() can report that reason instead of curl's general one. Both finish()
 * and fail() close with end(), which makes the last listener call.
 */
#include "platform/http/Transfer.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/http/Urls.h"

namespace http {
namespace {

using namespace std::string_view_literals;

// An error reply's body is kept only to be logged; this much of it is plenty.
constexpr size_t kErrorBodyLimit = 64 * 1024;
// How many receiver chunks may wait for the main thread; past this the transfer pauses, so a slow frame
// loop holds the download back instead of piling the body up in memory.
constexpr size_t kMaxUndeliveredChunks = 4;
// 4 MiB: writeFile() starts writeback each time at least this much has gathered since the last
// start.
constexpr uint64_t kWritebackBytes = uint64_t{4} << 20;

// Returns a view into the argument, not a copy, so it lives no longer than that text. A line of
// blanks only gives an empty view.
std::string_view trim(std::string_view text) {
  const char* space = " \t\r\n";
  auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

// The sv suffix matters: a plain literal would end at its \0, and NUL would drop out of the set. A
// NUL would cut the field short in c_str(), and a colon would end the name early.
bool validHeaderName(std::string_view name) {
  return !name.empty() && name.find_first_of(": \t\r\n\0"sv) == std::string_view::npos;
}

// A line break inside a value would end the field and start another header line.
bool validHeaderValue(std::string_view value) { return value.find_first_of("\r\n\0"sv) == std::string_view::npos; }

}  // namespace

Transfer::Transfer(uint64_t id, TransferSpec spec, std::shared_ptr<TransferListener> listener)
    : id_(id), spec_(std::move(spec)), listener_(std::move(listener)) {}

// Works after a configure() that failed halfway too: whatever was not acquired is still null or
// -1.
Transfer::~Transfer() {
  if (fd_ >= 0) ::close(fd_);
  curl_slist_free_all(requestHeaders_);
  if (easy_) curl_easy_cleanup(easy_);
}

// What was acquired before a false return stays in the members for the destructor. The local
// address string may go afterwards because curl copies string options, but the header list,
// errorBuffer_ and this object are used by pointer and must outlive the transfer.
bool Transfer::configure(std::string& error) {
  std::string address;
  const char* protocols = nullptr;
  if (urls::isWeb(spec_.url)) {
    address = spec_.url;
    protocols = "http,https";
  } else if (auto path = urls::localPath(spec_.url)) {
    auto url = urls::fileUrl(*path);
    if (!url) {
      error = fmt::format("Invalid file path: {0}", *path);
      return false;
    }
    address = *url;
    protocols = "file";
  } else {
    error = fmt::format("Unsupported address: {0}", spec_.url);
    return false;
  }

  for (const auto& [name, value] : spec_.options.headers) {
    if (!validHeaderName(name) || !validHeaderValue(value)) {
      error = fmt::format("Invalid request header: {0}", name);
      return false;
    }
    // "Name;" is how curl is told to send a field with an empty value.
    std::string field = value.empty() ? name + ";" : name + ": " + value;
    // The result goes to a separate variable because a failed append returns null and leaves the
    // old list alive; assigning it directly would lose that list.
    curl_slist* extended = curl_slist_append(requestHeaders_, field.c_str());
    if (!extended) {
      error = "Out of memory for request headers";
      return false;
    }
    requestHeaders_ = extended;
  }

  easy_ = curl_easy_init();
  if (!easy_) {
    error = "Cannot create a curl transfer";
    return false;
  }
  const auto& options = spec_.options;
  curl_easy_setopt(easy_, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, protocols);
  // Set apart from the first address's protocols, so a redirect from a web address cannot lead to
  // a local file.
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // With 0 redirects a 302 is itself the final reply and ends as HttpError, since only 2xx counts
  // as content. With a limit of 5, a sixth redirect is an error of curl's own and ends as
  // TransferError.
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps curl from using signals for time-outs, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  if (options.timeoutSeconds > 0) curl_easy_setopt(easy_, CURLOPT_TIMEOUT, static_cast<long>(options.timeoutSeconds));
  // A connection that never comes up is a stall too (the stall clock starts with the request).
  if (options.stallTimeoutSeconds > 0)
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.stallTimeoutSeconds));
  if (options.acceptGzip) curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "gzip");
  if (options.lowSpeedBytesPerSecond > 0 && options.lowSpeedSeconds > 0) {
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options.lowSpeedBytesPerSecond));
    curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.lowSpeedSeconds));
  }
  if (options.receiveBufferBytes > 0)
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE,
                     static_cast<long>(std::min<size_t>(options.receiveBufferBytes, CURL_MAX_READ_SIZE)));
  // HTTP/2 where the server offers it over TLS; connections are kept alive and shared by the multi handle.
  curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  if (requestHeaders_) curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, requestHeaders_);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Transfer::onHeaderLine);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::onBodyBytes);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &Transfer::onRequestReady);
  curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);
  curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
  if (spec_.sink == BodySink::Receiver) pending_.reserve(spec_.chunkSize);
  lastActivity_ = Clock::now();
  return true;
}

size_t Transfer::onHeaderLine(char* data, size_t size, size_t count, void* self) {
  return static_cast<Transfer*>(self)->takeHeaderLine(std::string_view(data, size * count));
}

size_t Transfer::onBodyBytes(char* data, size_t size, size_t count, void* self) {
  return static_cast<Transfer*>(self)->takeBody(data, size * count);
}

// curl calls this once connected, just before the request goes out. Restarting the clock here
// keeps the wait for a connection out of the stall time.
int Transfer::onRequestReady(void* self, char*, char*, int, int) {
  auto* transfer = static_cast<Transfer*>(self);
  transfer->lastActivity_ = Clock::now();
  transfer->started_ = true;
  return CURL_PREREQFUNC_OK;
}

// Returning anything but the full line length would make curl abort the transfer.
size_t Transfer::takeHeaderLine(std::string_view line) {
  lastActivity_ = Clock::now();
  auto text = trim(line);
  if (text.starts_with("HTTP/")) {
    // A new response begins (after a redirect): only the last one's fields count.
    head_ = ResponseHead{};
    head_.statusLine = std::string(text);
  } else if (auto colon = text.find(':'); colon != std::string_view::npos) {
    head_.headers.add(std::string(trim(text.substr(0, colon))), std::string(trim(text.substr(colon + 1))));
  }
  return line.size();
}

// The work is done once; later calls only repeat the verdict. takeRangeReply() must come before
// onHead(), as it settles the kept_ that the listener gets as continuedBytes. The listener hears
// of a refused head as well. The limit check counts the kept bytes: 5000 kept plus 6000 announced
// exceeds a limit of 10000 before anything is written.
bool Transfer::emitHead() {
  if (headSent_) return !failure_;
  headSent_ = true;
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  head_.status = status;
  curl_off_t length = -1;
  curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length >= 0) head_.contentLength = static_cast<uint64_t>(length);
  const bool taken = spec_.sink != BodySink::File || spec_.fileMode != FileMode::Resume || takeRangeReply();
  head_.continuedBytes = kept_;
  listener_->onHead(head_);
  if (!taken) return false;
  const auto& limit = spec_.options.byteLimit;
  if (!errorStatus() && !satisfied_ && limit && head_.contentLength && kept_ + *head_.contentLength > *limit) {
    failure_ = TransferOutcome::failure(Result::DataError,
                               fmt::format("Response of {0} bytes is larger than the limit of {1} bytes",
                                           kept_ + *head_.contentLength, *limit));
    return false;
  }
  return true;
}

// With offset 0 any content status starts the file. With offset 5000, a 206 for "bytes
// 5000-9999/10000" keeps the 5000 bytes and appends, while a 200 resets kept_ to 0, which makes
// openFile() truncate.
bool Transfer::takeRangeReply() {
  const uint64_t offset = spec_.resumeOffset;
  const RangeReply reply =
      offset == 0 ? (isContentStatus(head_.status) ? RangeReply::Restart : RangeReply::Refuse)
                  : classifyRangeReply(head_.status, head_.headers.find("Content-Range"), offset,
                                       spec_.guard ? &*spec_.guard : nullptr, ResumeGuard::validatorOf(head_));
  switch (reply) {
    case RangeReply::Append:
      kept_ = offset;
      return true;
    case RangeReply::Satisfied:
      kept_ = offset;
      satisfied_ = true;
      return true;
    case RangeReply::Restart: {
      kept_ = 0;
      // The guard of this version of the file, for the attempt after an interruption.
      if (!spec_.guardPath.empty()) {
        // A reply without a validator removes the old guard, which would otherwise vouch for bytes
        // of another version.
        if (auto guard = ResumeGuard::fromHead(head_, 0)) ResumeGuard::write(spec_.guardPath, *guard);
        else ::unlink(spec_.guardPath.c_str());
      }
      return true;
    }
    case RangeReply::Refuse:
      // Returning true leaves failure_ empty, so the error body is collected and finish() reports
      // HttpError.
      if (!isContentStatus(head_.status)) return true;  // an error status fails as one
      failure_ = TransferOutcome::failure(
          Result::DataError, fmt::format("The reply ({0}) does not continue the {1} bytes of {2}",
                                         head_.statusLine.empty() ? std::to_string(head_.status) : head_.statusLine,
                                         offset, spec_.filePath));
      return false;
  }
  return false;
}

// Returning fewer bytes than given makes curl stop with a write error. The pause and limit checks
// come before any byte is stored or counted, since curl delivers a paused piece again.
size_t Transfer::takeBody(const char* data, size_t length) {
  lastActivity_ = Clock::now();
  if (!emitHead()) return 0;
  if (satisfied_) return length;  // the 416 reply's own body is no content
  if (errorStatus()) {
    // With 65000 bytes held and 1000 arriving, 536 are added to reach 65536. The rest is dropped
    // but still reported as taken, so the transfer runs to its end.
    memory_.append(data, std::min(length, kErrorBodyLimit - std::min(kErrorBodyLimit, memory_.size())));
  } else {
    if (spec_.sink == BodySink::Receiver && undelivered_ >= kMaxUndeliveredChunks * spec_.chunkSize) {
      paused_ = true;
      return CURL_WRITEFUNC_PAUSE;  // curl hands the same bytes again once resumed
    }
    const auto& limit = spec_.options.byteLimit;
    if (limit && kept_ + bodyBytes_ + length > *limit) {
      failure_ = TransferOutcome::failure(Result::DataError,
                                 fmt::format("Response is larger than the limit of {0} bytes", *limit));
      return 0;
    }
    switch (spec_.sink) {
      case BodySink::Memory:
        memory_.append(data, length);
        break;
      case BodySink::File:
        // Opening only here and in finish() leaves an existing file untouched when the reply is an
        // error.
        if (!openFile() || !writeFile(data, length)) return 0;
        break;
      case BodySink::Receiver:
        pending_.append(data, length);
        flushChunks(false);
        break;
    }
  }
  bodyBytes_ += length;
  listener_->onProgress(kept_ + bodyBytes_, head_.contentLength);
  return length;
}

bool Transfer::openFile() {
  if (fileOpened_) return true;
  const bool append = spec_.fileMode == FileMode::Append || (spec_.fileMode == FileMode::Resume && kept_ > 0);
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  fd_ = ::open(spec_.filePath.c_str(), flags, 0644);
  if (fd_ < 0) {
    failure_ = TransferOutcome::failure(Result::DataError,
                               fmt::format("Cannot open {0}: {1}", spec_.filePath, std::strerror(errno)));
    return false;
  }
  fileOpened_ = true;
  // Appending goes on after what the file holds: the writeback offsets start from it. The prefix is not
  // read back for the checksum here, on the thread that drives every transfer: whoever checks the file
  // reads it whole, off this thread.
  if (append) {
    struct stat held {};
    if (::fstat(fd_, &held) == 0) written_ = static_cast<uint64_t>(held.st_size);
    writebackFrom_ = written_;
    crcOfWholeFile_ = false;
  }
  return true;
}

// write() may take less than asked: of 16384 bytes it may accept 10000, and the loop goes on with
// 6384. The checksum covers just the accepted part, before data moves on.
bool Transfer::writeFile(const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd_, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failure_ = TransferOutcome::failure(Result::DataError,
                                 fmt::format("Cannot write {0}: {1}", spec_.filePath, std::strerror(errno)));
      return false;
    }
    crc_ = libdeflate_crc32(crc_, data, static_cast<size_t>(written));
    data += written;
    length -= static_cast<size_t>(written);
    written_ += static_cast<uint64_t>(written);
  }
  // Start writing a large body out while it arrives, so that whoever makes the file durable afterwards
  // finds little left to flush. Only starts the writeback; nothing waits for it here.
  if (written_ - writebackFrom_ >= kWritebackBytes) {
    ::sync_file_range(fd_, static_cast<off64_t>(writebackFrom_), static_cast<off64_t>(written_ - writebackFrom_),
                      SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = written_;
  }
  return true;
}

// The descriptor is forgotten even when close() fails, because Linux has released it by then and a
// second close could hit another file. An earlier failure_ is kept.
bool Transfer::closeFile() {
  if (fd_ < 0) return true;
  int result = ::close(fd_);
  fd_ = -1;
  if (result != 0 && !failure_) {
    failure_ = TransferOutcome::failure(Result::DataError,
                               fmt::format("Cannot write {0}: {1}", spec_.filePath, std::strerror(errno)));
  }
  return result == 0;
}

// With a chunkSize of 1000 and 2500 bytes pending, two chunks go out and 500 bytes wait, unless
// all is set. chunkSize must be above 0, or the loop would never end.
void Transfer::flushChunks(bool all) {
  while (pending_.size() >= spec_.chunkSize || (all && !pending_.empty())) {
    size_t size = std::min(pending_.size(), spec_.chunkSize);
    std::string chunk = pending_.substr(0, size);
    pending_.erase(0, size);
    undelivered_ += size;
    listener_->onChunk(std::move(chunk));
  }
}

void Transfer::delivered(size_t bytes) {
  undelivered_ -= std::min(bytes, undelivered_);
  if (paused_ && undelivered_ < kMaxUndeliveredChunks * spec_.chunkSize) {
    // Cleared before curl_easy_pause(), which may call takeBody() before it returns and so pause
    // the transfer anew. The clock restarts so that the pause does not count as a stall.
    paused_ = false;
    lastActivity_ = Clock::now();
    curl_easy_pause(easy_, CURLPAUSE_CONT);
  }
}

bool Transfer::stalled(Clock::time_point now) const {
  int seconds = spec_.options.stallTimeoutSeconds;
  return !ended_ && !paused_ && seconds > 0 && now - lastActivity_ >= std::chrono::seconds(seconds) &&
         (started_ || !urls::isWeb(spec_.url));
}

void Transfer::fail(Result result, std::string error) {
  // What did arrive stays with the receiver, so a resumable download can go on from there.
  if (spec_.sink == BodySink::Receiver && headSent_ && !errorStatus()) flushChunks(true);
  closeFile();
  end(TransferOutcome::failure(result, std::move(error)));
}

void Transfer::finish(CURLcode code) {
  // fail() may already have ended the transfer, and onDone() must not be called twice.
  if (ended_) return;
  if (failure_) {
    closeFile();
    end(std::move(*failure_));
    return;
  }
  if (code != CURLE_OK) {
    std::string text = errorBuffer_[0] ? std::string(errorBuffer_) : std::string(curl_easy_strerror(code));
    fail(code == CURLE_OPERATION_TIMEDOUT ? Result::TimedOut : Result::TransferError, std::move(text));
    return;
  }
  if (!emitHead()) {
    end(std::move(*failure_));
    return;
  }
  if (errorStatus()) {
    std::string error = head_.statusLine.empty() ? fmt::format("HTTP status {0}", head_.status) : head_.statusLine;
    auto outcome = TransferOutcome::failure(Result::HttpError, std::move(error));
    outcome.body = std::move(memory_);
    end(std::move(outcome));
    return;
  }
  // For an empty body this is the first openFile(), so the file is still created or truncated.
  // Closing comes before success is declared because a write error may surface only there.
  if (spec_.sink == BodySink::File && (!openFile() || !closeFile())) {
    end(std::move(*failure_));
    return;
  }
  if (spec_.sink == BodySink::Receiver) flushChunks(true);
  TransferOutcome outcome;
  outcome.result = Result::Success;
  if (spec_.sink == BodySink::Memory) outcome.body = std::move(memory_);
  if (spec_.sink == BodySink::File) {
    if (crcOfWholeFile_) outcome.fileChecksum = crc_;
    if (spec_.fileSaved) spec_.fileSaved(outcome.fileChecksum);
  }
  end(std::move(outcome));
}

// Kept bytes count as downloaded: 5000 kept and 5000 received give 10000.
void Transfer::end(TransferOutcome outcome) {
  ended_ = true;
  outcome.downloadedBytes = kept_ + bodyBytes_;
  listener_->onDone(std::move(outcome));
}

}  // namespace http
