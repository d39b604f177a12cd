/*
 * Turns checklist JSON into a config and back, leaving the work to the reader and writer; `error`
 * is optional and changes only on failure.
 */
#include "shell/assets/XChecklistConfig.h"

#include "shell/assets/XChecklistConfigReader.h"
#include "shell/assets/XChecklistConfigWriter.h"

namespace shell::checklist {

std::optional<XChecklistConfig> XChecklistConfig::Parse(std::string text, std::string* error) {
  std::string reason;
  // The reader decodes strings inside this buffer and overwrites it, so the text must be Parse's
  // own.
  auto config = XChecklistConfigReader::Read(text, reason);
  if (!config && error) *error = std::move(reason);
  return config;
}

std::optional<XChecklistConfig> XChecklistConfig::ParseFile(const std::string& path, std::string* error) {
  std::string reason;
  auto config = XChecklistConfigReader::ReadFile(path, reason);
  if (!config && error) *error = std::move(reason);
  return config;
}

std::string XChecklistConfig::ToJson(bool pretty) const {
  rapidjson::StringBuffer out;
  XChecklistConfigWriter::Write(*this, pretty, out);
  return std::string(out.GetString(), out.GetSize());
}

}  // namespace shell::checklist
