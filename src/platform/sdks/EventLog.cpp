/*
 * Keeps a bounded history of SDK calls in memory and, while a file is open, mirrors each new one
 * to it as a JSON line. Calls reach record directly or through the observer that the constructor
 * puts on the analytics bridges, which first converts the Java values. Serialising repairs invalid
 * text and spells out non-finite numbers, so that each line can be parsed. A reset closes the file
 * and empties the history but leaves the observer in place.
 */
#include "platform/sdks/EventLog.h"

#include <rapidjson/encodings.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/android/AnalyticsBridges.h"
#include "platform/engine/Debug.h"
#include "platform/engine/ProcessState.h"
#include "platform/engine/Time.h"

namespace sdks {
namespace {

// Int is widened so that both integer types share one alternative. An object is reduced to its
// class name; a null string and Void become null.
EventLog::Value fromJava(const android::JavaValue& v) {
  switch (v.type()) {
    case android::JavaType::Boolean: return v.as<bool>();
    case android::JavaType::Int: return static_cast<int64_t>(v.as<int32_t>());
    case android::JavaType::Long: return v.as<int64_t>();
    case android::JavaType::Double: return v.as<double>();
    case android::JavaType::Object: return v.as<android::JavaObject>().className;
    case android::JavaType::String: return v.isNull() ? EventLog::Value(nullptr) : EventLog::Value(v.as<std::string>());
    case android::JavaType::Void: break;
  }
  return nullptr;
}

// The bytes of a text, read one code point at a time by rapidjson's UTF-8 validation.
struct TextBytes {
  using Ch = char;
  // Past the end, Peek and Take give '\0', so a sequence cut off by the end of the text fails
  // validation instead of reading beyond it.
  std::string_view text;
  size_t at = 0;
  Ch Peek() const { return at < text.size() ? text[at] : '\0'; }
  Ch Take() { return at < text.size() ? text[at++] : '\0'; }
  size_t Tell() const { return at; }
};

struct Appender {
  using Ch = char;
  std::string& out;
  void Put(Ch c) { out.push_back(c); }
};

// What is not UTF-8 (a stray byte, a cut or overlong sequence) becomes U+FFFD, byte by byte, so that a
// line stays JSON whatever Lua or the Java layer passed.
std::string validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  TextBytes in{text};
  Appender put{out};
  while (in.at < text.size()) {
    // Validate copies bytes to the output while it checks them, so both positions are kept to undo
    // a failed attempt.
    const size_t start = in.at, written = out.size();
    if (rapidjson::UTF8<>::Validate(in, put)) continue;
    out.resize(written);
    out += "\xEF\xBF\xBD";
    // Goes on one byte after the start, not where Validate stopped, as it may have consumed a good
    // character. "\xE2" followed by "A" gives U+FFFD and then "A".
    in.at = start + 1;
  }
  return out;
}

// "fun.quillfox.tbvk.TencentGDT" -> "TencentGDT": the bridge's own name is enough in the log.
std::string bridgeName(const std::string& className) {
  const size_t dot = className.rfind('.');
  return dot == std::string::npos ? className : className.substr(dot + 1);
}

}  // namespace

// With duplicate names the first one wins. The pointer leads into this event's own args and is
// valid only as long as they are.
const EventLog::Value* EventLog::Event::arg(std::string_view name) const {
  for (const auto& [key, value] : args)
    if (key == name) return &value;
  return nullptr;
}

std::string EventLog::Event::text(std::string_view name) const {
  const Value* v = arg(name);
  return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string();
}

EventLog& EventLog::instance() {
  static EventLog* log = new EventLog();  // outlives exit-time teardown, which may still report calls
  return *log;
}

void EventLog::reset() {
  instance().closeFile();
  instance().clear();
}

// The variable exists for its initialiser, which registers reset during static initialisation.
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("sdks.EventLog", engine::ProcessState::Stage::Platform, &EventLog::reset);

EventLog::EventLog() {
  // Capturing `this` is sound because the instance is never destroyed.
  android::AnalyticsBridges::setObserver([this](const android::AnalyticsBridges::Call& call) {
    Args args;
    for (const auto& [name, value] : call.arguments) args.emplace_back(name, fromJava(value));
    record(bridgeName(call.className), call.method, std::move(args));
  });
}

EventLog::~EventLog() { closeFile(); }

void EventLog::record(std::string sdk, std::string call, Args args) {
  // Dropping the oldest before adding keeps the history at kMaxEvents or fewer.
  if (events_.size() == kMaxEvents) events_.pop_front();
  events_.push_back({engine::Time::frameCount(), std::move(sdk), std::move(call), std::move(args)});
  if (!file_) return;
  // Read back from the deque, since the parameters have been moved from by now.
  const std::string line = toJsonLine(events_.back()) + "\n";
  // Flushed after every event, so lines already recorded survive a crash of the process.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
    engine::Debug::LogError("[sdks.EventLog] cannot write to {0}: {1}; the SDK log stops here", path_,
                            std::strerror(errno));
    // Only the file output ends; later events still enter the history. The error is logged first,
    // because closing may change errno.
    closeFile();
  }
}

std::vector<EventLog::Event> EventLog::find(std::string_view sdk, std::string_view call) const {
  std::vector<Event> found;
  for (const Event& e : events_)
    if (e.sdk == sdk && e.call == call) found.push_back(e);
  return found;
}

// Any earlier file is closed even if the new one cannot be opened, and mode "w" empties an
// existing file.
bool EventLog::writeTo(const std::string& path, std::string* error) {
  closeFile();
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  path_ = path;
  return true;
}

void EventLog::closeFile() {
  if (file_) std::fclose(file_);
  // Cleared so that closing twice is harmless and record sees that no file is open.
  file_ = nullptr;
}

std::string EventLog::toJsonLine(const Event& event) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  const auto text = [&](const std::string& s) {
    const std::string valid = validUtf8(s);
    w.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
  };
  // JSON has no number for these; the text says what was passed.
  const auto number = [&](double v) {
    if (std::isfinite(v)) w.Double(v);
    else text(std::isnan(v) ? "NaN" : v > 0 ? "Infinity" : "-Infinity");
  };
  w.StartObject();
  w.Key("frame");
  w.Int64(event.frame);
  w.Key("sdk");
  text(event.sdk);
  w.Key("call");
  text(event.call);
  w.Key("args");
  w.StartObject();
  for (const auto& [key, value] : event.args) {
    text(key);
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // One branch is compiled for each alternative of Value; the last one takes std::string.
          if constexpr (std::is_same_v<T, std::nullptr_t>) w.Null();
          else if constexpr (std::is_same_v<T, bool>) w.Bool(v);
          else if constexpr (std::is_same_v<T, int64_t>) w.Int64(v);
          else if constexpr (std::is_same_v<T, double>) number(v);
          else text(v);
        },
        value);
  }
  w.EndObject();
  w.EndObject();
  return buffer.GetString();
}

}  // namespace sdks
