/*
 * Turns a JSON scenario into scripted SDK answers and hands them out one call at a time. loadText
 * checks the document against a table of known calls and collects the answers in a separate
 * Scenario, which replaces the current one only when the whole document has passed. next looks up
 * the entry of a call and moves that entry's counter on, so what a caller gets depends on how
 * often the call was made before. Loading and resetting both overwrite the one shared instance,
 * counters included.
 */
#include "platform/sdks/Scenario.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>

#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/ProcessState.h"

namespace sdks {
namespace {

// One call that a scenario may script. readAnswer refuses a "result" that is not listed in
// results, so a new outcome has to be added to the table before a file can use it.
struct CallSpec {
  const char* sdk;
  const char* call;
  std::vector<std::string> results;
  bool keyed = false;  // answers may be scripted per key ("call:key")
};

// Built on first use and never changed afterwards, so the pointers findCall hands out stay valid.
const std::vector<CallSpec>& calls() {
  static const std::vector<CallSpec> table = {
      {"channel", "init", {"success", "failure"}},
      {"channel", "privacy", {"agree", "refuse"}},
      {"channel", "login", {"success", "failure"}},
      {"channel", "logout", {"success"}},
      {"channel", "pay", {"success", "failure", "cancel"}},
      {"channel", "exit", {"success"}},
      {"channel", "isFunctionSupported", {"success", "failure"}, true},
      {"channel", "callFunctionWithResult", {"success"}, true},
      {"channel", "getConfigValue", {"success"}, true},
      {"channel", "channelType", {"success"}},
      {"channel", "deviceId", {"success"}},
      {"channel", "hasExitDialog", {"success", "failure"}},
      {"ads", "init", {"success", "failure"}},
      {"ads", "load", {"success", "failure", "layerFailure"}},
      {"ads", "show", {"success", "skipped", "failure"}},
  };
  return table;
}

// Expects the bare call name, without a ":key" part. Gives nullptr for an unknown pair, which
// loadText turns into a warning.
const CallSpec* findCall(std::string_view sdk, std::string_view call) {
  for (const CallSpec& spec : calls())
    if (sdk == spec.sdk && call == spec.call) return &spec;
  return nullptr;
}

// Asked before findCall so that an unknown SDK is skipped as a whole, whatever its value looks
// like.
bool knownSdk(std::string_view sdk) {
  return std::any_of(calls().begin(), calls().end(), [&](const CallSpec& s) { return sdk == s.sdk; });
}

// The words carry their article because they end messages such as "must be an object, not a text".
const char* typeName(const rapidjson::Value& v) {
  switch (v.GetType()) {
    case rapidjson::kNullType: return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType: return "a boolean";
    case rapidjson::kObjectType: return "an object";
    case rapidjson::kArrayType: return "an array";
    case rapidjson::kStringType: return "a text";
    case rapidjson::kNumberType: return "a number";
  }
  return "?";
}

// Integers are tried before doubles so that large 64-bit values keep every digit. Null, objects
// and arrays have no scalar text and give nullopt.
std::optional<std::string> scalarText(const rapidjson::Value& v) {
  if (v.IsString()) return engine::JsonText::String(v);
  if (v.IsBool()) return v.GetBool() ? "true" : "false";
  if (v.IsInt64()) return std::to_string(v.GetInt64());
  if (v.IsUint64()) return std::to_string(v.GetUint64());
  if (v.IsDouble()) {
    const double d = v.GetDouble();
    // 2.0 becomes "2", just as 2 does. Below 1e15 a double holds whole numbers exactly and the
    // cast fits an int64_t; 1e20 goes on to the general form.
    if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
    // The shortest text that reads back as the same number: 0.1 stays "0.1".
    char text[32];
    // to_chars adds no terminating zero, so the end of the text comes from written.ptr. The
    // shortest form of a double takes at most 24 characters, which fits the buffer.
    const auto written = std::to_chars(text, text + sizeof text, d);
    return std::string(text, written.ptr);
  }
  return std::nullopt;
}

// A whole number of frames, also when written with a fraction of zero (2.0).
std::optional<int> wholeFrames(const rapidjson::Value& v) {
  // An int is passed on without a range check, so -5 comes back as -5 and readAnswer has to refuse
  // it.
  if (v.IsInt()) return v.GetInt();
  if (!v.IsDouble()) return std::nullopt;
  const double d = v.GetDouble();
  // The range is tested before the cast because converting a double that does not fit an int is
  // undefined. 2.5 is refused, 2.0 gives 2.
  if (std::floor(d) != d || d < 0 || d > Scenario::kMaxDelay) return std::nullopt;
  return static_cast<int>(d);
}

// JSON lets a key come twice and the reader keeps both; an answer read from one of them would leave the
// other unused without a word. False, logged, when a key of the object comes twice.
bool keysOnce(const rapidjson::Value& object, const std::string& where, const std::string& source) {
  // The views point into the document's own strings, which outlive this set.
  std::set<std::string_view> seen;
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
    const std::string_view key(it->name.GetString(), it->name.GetStringLength());
    if (seen.insert(key).second) continue;
    // An empty where means the top level, whose keys are SDK names and have no path in front of
    // them.
    if (where.empty()) engine::Debug::LogError("[sdks.Scenario] {0}: the SDK \"{1}\" is given twice", source, key);
    else engine::Debug::LogError("[sdks.Scenario] {0}: {1}.{2} is given twice", source, where, key);
    return false;
  }
  return true;
}

// Reads one answer object; false with a logged error.
bool readAnswer(const rapidjson::Value& v, const CallSpec& spec, const std::string& where, const std::string& source,
                Scenario::Answer& out) {
  if (!v.IsObject()) {
    engine::Debug::LogError("[sdks.Scenario] {0}: {1} must be an object, not {2}", source, where, typeName(v));
    return false;
  }
  if (!keysOnce(v, where, source)) return false;
  // Fields that are absent keep the defaults of Answer: {"delay": 5} is a success without data
  // after 5 frames. On failure out may be partly filled, so the caller has to drop it.
  for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
    const std::string field = engine::JsonText::String(it->name);
    const rapidjson::Value& value = it->value;
    if (field == "result") {
      if (!value.IsString()) {
        engine::Debug::LogError("[sdks.Scenario] {0}: {1}.result must be a text, not {2}", source, where, typeName(value));
        return false;
      }
      out.result = engine::JsonText::String(value);
      // The accepted results differ by call: "cancel" passes for channel.pay, but for
      // channel.login it is refused with the list "success, failure".
      if (std::find(spec.results.begin(), spec.results.end(), out.result) == spec.results.end()) {
        std::string allowed;
        for (const auto& r : spec.results) allowed += (allowed.empty() ? "" : ", ") + r;
        engine::Debug::LogError("[sdks.Scenario] {0}: {1}.result \"{2}\" is not one of: {3}", source, where,
                                out.result, allowed);
        return false;
      }
    } else if (field == "delay") {
      const std::optional<int> frames = wholeFrames(value);
      // Catches the ints that wholeFrames lets through unchecked, such as -1 or 601.
      if (!frames || *frames < 0 || *frames > Scenario::kMaxDelay) {
        engine::Debug::LogError("[sdks.Scenario] {0}: {1}.delay must be a whole number of frames from 0 to {2}", source,
                                where, Scenario::kMaxDelay);
        return false;
      }
      out.delay = *frames;
    } else if (field == "data") {
      if (!value.IsObject()) {
        engine::Debug::LogError("[sdks.Scenario] {0}: {1}.data must be an object, not {2}", source, where, typeName(value));
        return false;
      }
      // The longer path makes a message name the exact place, for example
      // channel.login.data.errMsg.
      if (!keysOnce(value, where + ".data", source)) return false;
      for (auto d = value.MemberBegin(); d != value.MemberEnd(); ++d) {
        const std::string key = engine::JsonText::String(d->name);
        std::optional<std::string> text = scalarText(d->value);
        if (!text) {
          engine::Debug::LogError("[sdks.Scenario] {0}: {1}.data.{2} must be a text, number or boolean, not {3}", source,
                                  where, key, typeName(d->value));
          return false;
        }
        out.data[key] = std::move(*text);
      }
    } else {
      // An unknown field costs only a warning and the rest of the answer counts, while a bad value
      // in a known field fails the whole load.
      engine::Debug::LogWarning("[sdks.Scenario] {0}: {1} has an unknown field \"{2}\"; it is ignored", source, where,
                                field);
    }
  }
  return true;
}

}  // namespace

// The fallback stands in only for a missing key; a key scripted with an empty text gives that
// empty text.
std::string Scenario::Answer::value(const std::string& key, const std::string& fallback) const {
  auto it = data.find(key);
  return it == data.end() ? fallback : it->second;
}

Scenario& Scenario::current() {
  static Scenario scenario;
  return scenario;
}

// Assigns into the existing object, so references obtained from current() stay valid and see the
// emptied scenario.
void Scenario::reset() { current() = Scenario(); }
// Nothing reads this constant; its initialiser registers reset with ProcessState while the
// program's static objects are set up.
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("sdks.Scenario", engine::ProcessState::Stage::Platform, &Scenario::reset);

// The path doubles as the source name, so the messages of loadText name the file.
bool Scenario::loadFile(const std::string& path) {
  std::optional<std::string> text = engine::files::read(path);
  if (!text) {
    engine::Debug::LogError("[sdks.Scenario] cannot read the scenario file {0}", path);
    return false;
  }
  if (!loadText(*text, path)) return false;
  engine::Debug::Log("[sdks.Scenario] the SDK stand-ins answer from {0}", path);
  return true;
}

bool Scenario::loadText(std::string_view text, const std::string& source) {
  // Editors on some systems start a UTF-8 file with a byte-order mark, which JSON does not allow.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  rapidjson::Document doc;
  std::string error;
  if (!engine::JsonText::Parse(text, doc, error)) {
    engine::Debug::LogError("[sdks.Scenario] {0} is not a JSON document: {1}", source, error);
    return false;
  }
  if (!doc.IsObject()) {
    engine::Debug::LogError("[sdks.Scenario] {0} must hold an object of SDKs, not {1}", source, typeName(doc));
    return false;
  }
  if (!keysOnce(doc, "", source)) return false;
  Scenario loaded;
  for (auto s = doc.MemberBegin(); s != doc.MemberEnd(); ++s) {
    const std::string sdk = engine::JsonText::String(s->name);
    if (!knownSdk(sdk)) {
      engine::Debug::LogWarning("[sdks.Scenario] {0}: unknown SDK \"{1}\" (known: channel, ads); it is ignored", source, sdk);
      // Skipped before its value is looked at: {"other": 5} only warns, while {"ads": 5} fails the
      // load.
      continue;
    }
    if (!s->value.IsObject()) {
      engine::Debug::LogError("[sdks.Scenario] {0}: {1} must be an object of calls, not {2}", source, sdk,
                              typeName(s->value));
      return false;
    }
    if (!keysOnce(s->value, sdk, source)) return false;
    for (auto c = s->value.MemberBegin(); c != s->value.MemberEnd(); ++c) {
      const std::string name = engine::JsonText::String(c->name);
      // Only the first colon splits, so a key may contain colons itself. "getConfigValue:a" is
      // looked up as getConfigValue with a key; "login:a" is ignored because login is not keyed.
      const size_t colon = name.find(':');
      const std::string call = name.substr(0, colon);
      const CallSpec* spec = findCall(sdk, call);
      if (!spec || (colon != std::string::npos && !spec->keyed)) {
        engine::Debug::LogWarning("[sdks.Scenario] {0}: unknown call {1}.{2}; it is ignored", source, sdk, name);
        continue;
      }
      // Serves both as the path in messages and as the key in entries_, so its form must match the
      // names that next builds.
      const std::string where = sdk + "." + name;
      Entry entry;
      const rapidjson::Value& v = c->value;
      if (v.IsArray()) {
        // An entry must hold at least one answer, because next subtracts one from the size to find
        // the last.
        if (v.Empty()) {
          engine::Debug::LogError("[sdks.Scenario] {0}: {1} is an empty list of answers", source, where);
          return false;
        }
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
          Answer answer;
          if (!readAnswer(v[i], *spec, where + "[" + std::to_string(i) + "]", source, answer)) return false;
          entry.answers.push_back(std::move(answer));
        }
      } else {
        // A single object is stored as a list of one, which next then repeats for each call.
        Answer answer;
        if (!readAnswer(v, *spec, where, source, answer)) return false;
        entry.answers.push_back(std::move(answer));
      }
      loaded.entries_[where] = std::move(entry);
    }
  }
  // The moved-in entries have counters at zero, so loading the same text again starts its lists
  // from the beginning.
  current() = std::move(loaded);
  return true;
}

Scenario::Answer Scenario::next(std::string_view sdk, std::string_view call, std::string_view key) {
  std::string name = std::string(sdk) + "." + std::string(call);
  auto it = key.empty() ? entries_.end() : entries_.find(name + ":" + std::string(key));
  // Keys without an entry of their own share the plain call's entry and its counter; a scripted
  // key counts separately.
  if (it == entries_.end()) it = entries_.find(name);
  if (it == entries_.end()) return {};
  Entry& entry = it->second;
  // With two answers, used values 0, 1 and 2 pick indexes 0, 1 and 1, which is how the last one
  // repeats.
  const Answer& answer = entry.answers[std::min(entry.used, entry.answers.size() - 1)];
  ++entry.used;
  return answer;
}

}  // namespace sdks
