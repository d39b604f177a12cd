#pragma once

#include <functional>
#include <string>

namespace sdks {

// How the stand-ins answer: as an engine message to the listener's scene object, delivered on the main
// thread `frames` frames later (at least on the next frame, never inside the call that caused it), as an
// SDK's Android side does. `onArrival` runs just before delivery (an ad becomes ready when its "loaded"
// event arrives). Any thread.
void replyAfterFrames(std::string object, std::string method, std::string argument, int frames,
                      std::function<void()> onArrival = {});

// Runs `work` on the main thread `frames` frames later (at least on the next frame). Any thread.
void afterFrames(int frames, std::function<void()> work);

}  // namespace sdks
