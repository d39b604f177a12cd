#pragma once

#include <memory>
#include <vector>

#include "platform/tween/Tween.h"

namespace tween {

// A timeline of tweens played as one: Append puts a tween after everything so far, Join starts it with
// the previous one, Insert at a given time, AppendInterval leaves a gap. A tween that joins a sequence is
// driven by it alone (it cannot be killed or completed by itself, and an endless one plays once). Every
// tween takes its start value when the timeline first reaches it, and keeps it on later loops.
class Sequence : public Tween {
 public:
  Sequence() : Tween(0) {}

  Sequence& Append(const std::shared_ptr<Tween>& tween);
  Sequence& Join(const std::shared_ptr<Tween>& tween);
  Sequence& Insert(double at, const std::shared_ptr<Tween>& tween);
  Sequence& AppendInterval(double seconds);

  size_t size() const { return items_.size(); }

 protected:
  void render(double position, bool forward) override;
  bool targetLost() const override;

 private:
  struct Item {
    std::shared_ptr<Tween> tween;
    double start;
    bool reached = false;
  };

  bool add(double at, const std::shared_ptr<Tween>& tween, const char* operation);

  std::vector<Item> items_;
  double lastStart_ = 0;     // where the last added tween began (Join starts there)
  double lastPosition_ = 0;  // the timeline position shown last
};

}  // namespace tween
