#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace window {

// Writes drawn frames as PNG files ("frame-000042.png", numbered by frame) into a folder, every
// `every`-th frame, so a headless run can be looked at afterwards. Installs the frame render step.
// Main thread only.
class FrameCapture {
 public:
  // Creates the folder if needed and checks that it takes files; nullptr with an error log otherwise.
  static std::unique_ptr<FrameCapture> Start(const std::string& folder, int every = 1);
  ~FrameCapture();
  FrameCapture(const FrameCapture&) = delete;
  FrameCapture& operator=(const FrameCapture&) = delete;

  int written() const { return written_; }
  static std::string fileName(uint64_t frame);

 private:
  FrameCapture(std::string folder, int every) : folder_(std::move(folder)), every_(every) {}

  std::string folder_;
  int every_;
  int listener_ = 0;
  int written_ = 0;
  bool failed_ = false;
};

}  // namespace window
