#include "platform/sdks/Reply.h"

#include <memory>

#include "platform/engine/EngineMessages.h"
#include "platform/engine/MainThread.h"

namespace sdks {
namespace {

struct Pending {
  std::string object, method, argument;
  std::function<void()> onArrival;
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
    if (p->onArrival) p->onArrival();
    engine::EngineMessages::deliver(p->object, p->method, p->argument);
  });
}

}  // namespace

void replyAfterFrames(std::string object, std::string method, std::string argument, int frames,
                      std::function<void()> onArrival) {
  wait(std::make_shared<Pending>(
      Pending{std::move(object), std::move(method), std::move(argument), std::move(onArrival), frames < 1 ? 1 : frames}));
}

}  // namespace sdks
