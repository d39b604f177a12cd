/*
 * Turns the text of a server checklist into a parsed config, or into nothing with the reason in
 * `error`. The checks run in a fixed order, from parsing over the two lists, repeated names and
 * digests to the version, and the first one that fails ends the reading.
 */
#include "shell/update/ServerChecklist.h"

#include <fmt/format.h>

#include "shell/assets/Sha256.h"

#include <string_view>
#include <unordered_set>

namespace shell {
namespace {

template <typename Records>
bool namesOnce(const Records& records, const char* kind, std::string& error) {
  // The views point at the records' own names, so the records must stay unchanged while the set
  // lives.
  std::unordered_set<std::string_view> seen;
  seen.reserve(records.size());
  for (const auto& record : records) {
    if (!seen.insert(record->name).second) {
      error = fmt::format("{0} \"{1}\" is listed twice", kind, record->name);
      return false;
    }
  }
  return true;
}

template <typename Records>
bool digested(const Records& records, const char* kind, std::string& error) {
  for (const auto& record : records) {
    if (!Sha256::IsDigest(record->sha256)) {
      error = fmt::format("{0} \"{1}\" has no SHA-256 (\"sha256\")", kind, record->name);
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<XChecklist::XChecklistConfig> ServerChecklist::Read(std::string text, int32_t announcedVersion,
                                                                 std::string& error, bool requireDigests) {
  auto config = XChecklist::XChecklistConfig::Parse(std::move(text), &error);
  if (!config) return std::nullopt;
  // The loops below accept an empty list, so an absent one has to be refused here. With both
  // absent, the message names "bundles".
  if (!config->listsBundles || !config->listsScripts) {
    error = fmt::format("the checklist has no \"{0}\" list", config->listsBundles ? "scripts" : "bundles");
    return std::nullopt;
  }
  if (!namesOnce(config->bundles, "bundle", error) || !namesOnce(config->scripts, "script", error)) return std::nullopt;
  if (requireDigests && (!digested(config->bundles, "bundle", error) || !digested(config->scripts, "script", error)))
    return std::nullopt;
  if (config->version != announcedVersion) {
    error = fmt::format("the checklist is of version {0}, the gateway announced {1}", config->version, announcedVersion);
    return std::nullopt;
  }
  return config;
}

}  // namespace shell
