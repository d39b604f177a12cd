#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

struct ProcessOutcome {
  int status = -1;  // the exit status; -1 when it could not start or was killed by a signal
  std::string out;
  std::string err;
};

inline std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs `args` (the program first) to its end with its input from /dev/null, its output captured into
// files beside `tmp`, its temporary folder `tmp` and `env` added to (or replacing in) the environment.
inline ProcessOutcome runProcess(std::vector<std::string> args, const std::filesystem::path& tmp,
                                 const std::vector<std::string>& env = {}) {
  std::filesystem::create_directories(tmp);
  const std::filesystem::path out = tmp.parent_path() / "stdout", err = tmp.parent_path() / "stderr";
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> vars = env;
  vars.push_back("TMPDIR=" + tmp.string());
  auto replaced = [&](std::string_view e) {
    for (const auto& v : vars)
      if (e.substr(0, e.find('=') + 1) == std::string_view(v).substr(0, v.find('=') + 1)) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!replaced(*e)) vars.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : vars) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ProcessOutcome outcome;
  pid_t pid = 0;
  int wait = 0;
  if (::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) == 0 && ::waitpid(pid, &wait, 0) == pid)
    outcome.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  posix_spawn_file_actions_destroy(&files);
  outcome.out = readWholeFile(out);
  outcome.err = readWholeFile(err);
  return outcome;
}

}  // namespace testsupport
