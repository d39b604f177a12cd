#pragma once

#include <turbojpeg.h>

namespace engine {

// A libturbojpeg handle made by `Init` on first use, one per thread (declare it thread_local). A failed
// call can leave the handle mid-image, which would fail the next one too: drop it after a failure.
template <tjhandle (*Init)()>
class TurboJpegHandle {
 public:
  TurboJpegHandle() = default;
  TurboJpegHandle(const TurboJpegHandle&) = delete;
  TurboJpegHandle& operator=(const TurboJpegHandle&) = delete;
  ~TurboJpegHandle() { drop(); }

  tjhandle get() {
    if (!handle_) handle_ = Init();
    return handle_;
  }
  void drop() {
    if (handle_) tjDestroy(handle_);
    handle_ = nullptr;
  }

 private:
  tjhandle handle_ = nullptr;
};

}  // namespace engine
