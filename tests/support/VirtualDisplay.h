/*
 * Starts Xvfb as a child process and learns over a pipe which display it took. The constructor
 * blocks until Xvfb has written the number; display() stays empty when the program is missing,
 * cannot be started or ends without writing one. The destructor ends the child and reaps it.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// An X server without a screen (Xvfb) on a display number it picks itself, stopped at the end.
class VirtualDisplay {
 public:
  static std::string program() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
      if (std::filesystem::exists(std::filesystem::path(dir) / "Xvfb"))
        return (std::filesystem::path(dir) / "Xvfb").string();
    return "";
  }

  VirtualDisplay() {
    const std::string xvfb = program();
    int fds[2];
    if (xvfb.empty() || ::pipe(fds) != 0) return;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, fds[1], 3);  // Xvfb writes the display it took there
    std::vector<std::string> args = {xvfb, "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, xvfb.c_str(), &files, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&files);
    ::close(fds[1]);
    // The parent's write end is closed by now, so if the child exits without writing, read()
    // returns 0 instead of blocking. The bytes "99\n" become display ":99".
    std::string number;
    char c = 0;
    while (pid_ && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualDisplay() {
    // Without a child there is nothing to stop, and kill() with pid 0 would signal the test's
    // whole process group.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

}  // namespace testsupport
