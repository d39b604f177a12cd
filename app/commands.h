#pragma once

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

namespace gameshell {

// Each command registers its subcommand and options; its callback stores the process exit status.
void addRunCommand(CLI::App& app);
void addPackCommand(CLI::App& app);
void addServeCommand(CLI::App& app);
void addDemoCommand(CLI::App& app);
void addGameServerCommand(CLI::App& app);
void addApiCommand(CLI::App& app);
void addNewCommand(CLI::App& app);
int exitStatus();
void setExitStatus(int status);
// Blocks until SIGINT or SIGTERM: the servers' commands run until Ctrl-C.
void waitForStopSignal();

// A finite number above 0 (from 0 up when `zeroAllowed`). CLI11's own number checks let NaN through and
// print their range with every digit of the largest double, even for a value that is not a number.
inline CLI::Validator finiteNumber(bool zeroAllowed) {
  return CLI::Validator(
      [zeroAllowed](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        const bool ok = !text.empty() && *end == '\0' && std::isfinite(value) && (zeroAllowed ? value >= 0 : value > 0);
        return ok ? "" : text + (zeroAllowed ? " is not a number from 0 up" : " is not a number above 0");
      },
      zeroAllowed ? "NONNEGATIVE" : "POSITIVE", zeroAllowed ? "NONNEGATIVE" : "POSITIVE");
}

// One of the names of `choices` (any case), stored as its value; help and errors show the names alone.
template <class T>
CLI::Validator oneOf(const std::map<std::string, T>& choices) {
  std::string names;
  for (const auto& [name, value] : choices) names += (names.empty() ? "" : "|") + name;
  return CLI::Validator(
      [choices, names](std::string& text) -> std::string {
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const auto found = choices.find(lower);
        if (found == choices.end()) return text + " is not one of " + names;
        text = std::to_string(static_cast<long long>(found->second));
        return "";
      },
      names, names);
}

}  // namespace gameshell
