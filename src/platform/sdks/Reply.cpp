#include "platform/sdks/Reply.h"

#include <memory>
#include <utility>

#include "platform/engine/EngineMessages.h"
#include "platform/engine/MainThread.h"

namespace sdks {
namespace {

struct Pending {
  std::function<void()> work;
  int framesLeft;
};

// The frame loop drains the main-thread queue once per frame and work posted while draining waits for
// the next drain, so each re-post is one frame.
void wait(std::shared_ptr<Pending> p) {
  engine::MainThread::post([p = std::move(p)]() mutable {
    if (--p->framesLeft > 0) {
      wait(std::move(p));
      return;
    }
    p->work();
  });
}

}  // namespace

void afterFrames(int frames, std::function<void()> work) {
  wait(std::make_shared<Pending>(Pending{std::move(work), frames < 1 ? 1 : frames}));
}

void replyAfterFrames(std::string object, std::string method, std::string argument, int frames,
                      std::function<void()> onArrival) {
  afterFrames(frames, [object = std::move(object), method = std::move(method), argument = std::move(argument),
                       onArrival = std::move(onArrival)] {
    if (onArrival) onArrival();
    engine::EngineMessages::deliver(object, method, argument);
  });
}

}  // namespace sdks
