/*
 * Decides whether the installed checklist may keep serving, by counting its failed boots in a
 * small JSON trial file that outlives the process. A boot signs the trial with its session through
 * InstalledContentChosen, and ReportStarted, BootFailed or ProcessEnding takes the signature off
 * again. A signature left by another process therefore means that process died, and
 * BeforeInstalledContent counts it; once the allowance is used up it brings back the previous
 * checklist, or moves the installed one aside when there is none. It has to run before the
 * installed checklist is read, and KeepPreviousContent before that checklist is replaced.
 */
#include "shell/assets/BootRecovery.h"

#include <sys/stat.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "platform/engine/ProcessState.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Files.h"
#include "shell/assets/DamagedFiles.h"
#include "shell/assets/XLoader.h"
#include "shell/core/Defines.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

std::string persistent(std::string_view name) { return engine::files::join(Defines::PersistentDataPath(), name); }
std::string installedPath() { return persistent(Defines::ChecklistFileName); }

}  // namespace

// The contents of the trial file. It counts only while `checklist` equals the current _Identity(),
// so a record left by replaced content is ignored. `started` ends the trial: from then on no
// failure is counted against that checklist.
struct BootRecovery::Trial {
  std::string checklist;  // identity of the installed checklist on trial
  std::string session;    // the process that runs it now, empty when none does
  int failures = 0;
  bool started = false;
  std::string reason;  // why the last boot failed
};

const std::string& BootRecovery::_Session() {
  // Drawn once per process and constant afterwards; two 32-bit numbers padded to eight digits each
  // make 16 hexadecimal digits, so it never equals the empty string that stands for no session.
  static const std::string session = [] {
    std::random_device random;
    return fmt::format("{0:08x}{1:08x}", random(), random());
  }();
  return session;
}

// Built from inode, size and modification time without reading the contents, for example
// "81:4096:1000.000000005". Empty when the file cannot be examined, which callers take as no
// installed content.
std::string BootRecovery::_Identity() {
  struct stat info {};
  if (::stat(installedPath().c_str(), &info) != 0) return {};
  // Every save writes a new file, so a new checklist has a new identity.
  return fmt::format("{0}:{1}:{2}.{3:09d}", info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

// A missing, unreadable or malformed file yields the default Trial, whose empty checklist matches
// no installed content, so counting begins anew. A field of the wrong type keeps its default
// alone, and a failure count of -3 becomes 0.
BootRecovery::Trial BootRecovery::_Read() {
  Trial trial;
  std::error_code ec;
  if (!fs::exists(persistent(kTrialFileName), ec)) return trial;
  auto text = engine::files::read(persistent(kTrialFileName));
  // The iterative parser does not recurse, so deeply nested input cannot exhaust the stack.
  rapidjson::Document document;
  if (text) document.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
  if (!text || document.HasParseError() || !document.IsObject()) return trial;
  const auto text_ = [&](const char* key) {
    auto it = document.FindMember(key);
    return it != document.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString()) : std::string();
  };
  trial.checklist = text_("checklist");
  trial.session = text_("session");
  trial.reason = text_("reason");
  // Counted no further than it matters, so no count read from the file can overflow.
  if (auto it = document.FindMember("failures"); it != document.MemberEnd() && it->value.IsInt())
    trial.failures = std::clamp(it->value.GetInt(), 0, kFailedBootsAllowed);
  if (auto it = document.FindMember("started"); it != document.MemberEnd() && it->value.IsBool())
    trial.started = it->value.GetBool();
  return trial;
}

// Replaces the whole record. A failed write is only logged and the caller carries on, so the boot
// itself does not depend on it.
void BootRecovery::_Write(const Trial& trial) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("checklist");
  writer.String(trial.checklist.c_str());
  writer.Key("session");
  writer.String(trial.session.c_str());
  writer.Key("failures");
  writer.Int(trial.failures);
  writer.Key("started");
  writer.Bool(trial.started);
  writer.Key("reason");
  writer.String(trial.reason.c_str());
  writer.EndObject();
  std::string error;
  if (!engine::files::writeAtomic(persistent(kTrialFileName), std::string_view(buffer.GetString(), buffer.GetSize()),
                                  &error))
    engine::Debug::LogError("[BootRecovery] cannot keep the boot trial: {0}", error);
}

void BootRecovery::BeforeInstalledContent() {
  if (!enabled) return;
  const std::string identity = _Identity();
  if (identity.empty()) return;
  Trial trial = _Read();
  if (trial.checklist != identity || trial.started) return;
  // A process that ran this content before and neither reported its start nor ended normally died.
  if (!trial.session.empty() && trial.session != _Session()) {
    trial.failures += 1;
    trial.reason = "the process ended before the content reported that it started";
    // With the session cleared, one death is counted once, even if this process calls here again
    // or ends before it signs the trial itself.
    trial.session.clear();
    _Write(trial);
  }
  // Also reached with no death counted just now, when BootFailed in an earlier process brought the
  // count to the limit.
  if (trial.failures < kFailedBootsAllowed) return;

  const std::string previous = persistent(kPreviousChecklistFileName);
  std::error_code ec;
  if (fs::is_regular_file(previous, ec)) {
    engine::Debug::LogError("[BootRecovery] the installed content failed its boot {0} times in a row ({1}): the "
                            "previous installed content serves",
                            trial.failures, trial.reason);
    DamagedFiles::MoveAside(installedPath(), "failed its boot");
    // The rename keeps inode, size and modification time, but _Identity() looks at the installed
    // path, so the new record can only be made after it. That record is marked started, which
    // spares the restored content a new trial.
    fs::rename(previous, installedPath(), ec);
    if (ec) engine::Debug::LogError("[BootRecovery] cannot put the previous checklist back: {0}", ec.message());
    engine::files::syncFolder(Defines::PersistentDataPath());
    // The previous content booted before it was replaced.
    _Write(Trial{_Identity(), {}, 0, true, {}});
    return;
  }
  engine::Debug::LogError("[BootRecovery] the installed content failed its boot {0} times in a row ({1}): the "
                          "shipped content serves",
                          trial.failures, trial.reason);
  DamagedFiles::MoveAside(installedPath(), "failed its boot");
  fs::remove(persistent(kTrialFileName), ec);
}

// Signs the trial before the content runs, because a process that crashes has no later chance to
// leave a trace. Failures already counted for the same checklist are kept; another checklist
// starts from 0.
void BootRecovery::InstalledContentChosen() {
  if (!enabled) return;
  const std::string identity = _Identity();
  if (identity.empty()) return;
  Trial trial = _Read();
  if (trial.checklist != identity) trial = Trial{identity, {}, 0, false, {}};
  if (trial.started || trial.session == _Session()) return;
  trial.session = _Session();
  _Write(trial);
}

void BootRecovery::ReportStarted() {
  if (!enabled) return;
  Trial trial = _Read();
  if (trial.checklist.empty() || trial.checklist != _Identity() || trial.started) return;
  trial.started = true;
  trial.session.clear();
  trial.failures = 0;
  // Written before the previous checklist is deleted: a process that dies in between leaves a
  // spare file, not an unproven checklist with nothing to go back to.
  _Write(trial);
  // The content has booted once: the content before it, and the files of any that failed, go.
  std::error_code ec;
  fs::remove(persistent(kPreviousChecklistFileName), ec);
  if (auto installed = XChecklist::CreateFromFile(installedPath())) installed->ClearLocalDiscardedFiles();
}

// Counts a failure this process lived to see. Clearing the session keeps the same boot from being
// counted twice: after one raised error the file holds failures 1 and no session, so the next
// process finds no death to add.
void BootRecovery::BootFailed(const std::string& reason) {
  if (!enabled) return;
  Trial trial = _Read();
  if (trial.checklist.empty() || trial.checklist != _Identity() || trial.started || trial.session != _Session()) return;
  trial.failures += 1;
  trial.reason = "the entry module raised: " + reason;
  trial.session.clear();
  _Write(trial);
}

// A normal end before the content started is neither success nor failure: the signature goes, the
// count stays. Without this the next process would take the exit for a crash.
void BootRecovery::ProcessEnding() {
  if (!enabled) return;
  Trial trial = _Read();
  if (trial.started || trial.session != _Session() || trial.session.empty()) return;
  trial.session.clear();
  _Write(trial);
}

// True when a previous checklist is there to go back to, whether copied now or kept from earlier.
// If A booted and its successor B never did, installing C leaves A as the previous one. The
// installed file is copied, not moved, so it goes on serving until it is replaced.
bool BootRecovery::KeepPreviousContent(std::string& error) {
  if (!enabled) return false;
  const std::string identity = _Identity();
  const Trial trial = _Read();
  std::error_code ec;
  const std::string previous = persistent(kPreviousChecklistFileName);
  // Only content that booted is worth going back to; otherwise the previous one stays what it was.
  if (!identity.empty() && trial.checklist == identity && trial.started) {
    auto bytes = engine::files::read(installedPath());
    if (!bytes || !engine::files::writeAtomic(previous, *bytes, &error)) return false;
  }
  return fs::exists(previous, ec);
}

namespace {
// Off until a run turns it on.
[[maybe_unused]] const bool resetJoined = engine::ProcessState::join("assets.BootRecovery", engine::ProcessState::Stage::Shell, [] {
  // While this is false, every hook above returns at once and the trial file is neither read nor
  // written.
  BootRecovery::enabled = false;
});
}  // namespace

}  // namespace shell
