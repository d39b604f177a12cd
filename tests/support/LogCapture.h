/*
 * Registers a listener with engine::Debug for the object's lifetime and copies each line it is
 * handed into a list. The queries search that list by substring under the mutex the listener also
 * takes, so lines may arrive from another thread while a test reads.
 */
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Debug.h"

namespace testsupport {

// Records every log line while it lives, so a test can assert the system's own messages.
class LogCapture {
 public:
  struct Line {
    engine::LogType type;
    std::string text;
  };

  LogCapture() {
    id_ = engine::Debug::addListener([this](engine::LogType t, std::string_view m) {
      std::lock_guard lock(mutex_);
      lines_.push_back({t, std::string(m)});
    });
  }
  ~LogCapture() { engine::Debug::removeListener(id_); }
  // The listener holds this object's address, so a copy would receive no lines and would remove
  // the original's listener when destroyed.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool contains(const std::string& text) const { return count(text) > 0; }
  bool containsError(const std::string& text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& l) {
      // Relies on the order of the enum: types from Error upwards count as errors.
      return l.type >= engine::LogType::Error && l.text.find(text) != std::string::npos;
    });
  }
  size_t count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    return std::count_if(lines_.begin(), lines_.end(),
                         [&](const Line& l) { return l.text.find(text) != std::string::npos; });
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  int id_ = 0;
};

}  // namespace testsupport
