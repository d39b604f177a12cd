#pragma once

#include <string>
#include <string_view>

namespace shell {

// Recovery from installed content that fails its boot. While `enabled` (development runs turn it on),
// every installed checklist is on trial until the content reports that it started
// (CS.BootRecovery.ReportStarted()). Its boot fails when the entry module raises, or when the process
// ends before the report (it was killed or crashed); a process that quits normally without the report
// counts neither way. After two failed boots in a row, the next switch to the installed content puts
// the previous installed content back (kept by the update as "checklist.previous", with its files), or,
// without one, moves the failed checklist aside so that the shipped content serves, and logs why.
//
// The trial is kept in persistent storage ("boot_trial"), replaced atomically. Main thread only.
class BootRecovery {
 public:
  static constexpr std::string_view kTrialFileName = "boot_trial";
  static constexpr std::string_view kPreviousChecklistFileName = "checklist.previous";
  static constexpr int kFailedBootsAllowed = 2;

  static inline bool enabled = false;

  // Before the installed checklist is read: after two failed boots, the previous content takes its place.
  static void BeforeInstalledContent();
  // The installed checklist serves from now on in this process: its trial begins or goes on.
  static void InstalledContentChosen();
  // The content has started: its trial ends, and the previous content's files go.
  static void ReportStarted();
  // The boot failed (the entry module raised): a failed boot of the content on trial.
  static void BootFailed(const std::string& reason);
  // The process ends normally.
  static void ProcessEnding();

  // For the update, before it replaces the installed checklist: keeps the installed one as the previous
  // content when it has booted. Whether the files that the new checklist no longer names must stay until
  // the new content has booted (then ReportStarted removes them).
  static bool KeepPreviousContent(std::string& error);

 private:
  struct Trial;
  static Trial _Read();
  static void _Write(const Trial& trial);
  static std::string _Identity();
  static const std::string& _Session();
};

}  // namespace shell
