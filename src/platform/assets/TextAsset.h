#pragma once

#include <string>

#include "platform/assets/Asset.h"

namespace engine {

// An entry's bytes as they are, for text (UTF-8) and binary data alike.
class TextAsset : public Asset {
 public:
  static constexpr const char* kTypeName = "TextAsset";

  TextAsset(std::string name, std::string bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}

  const std::string& text() const { return bytes_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace engine
