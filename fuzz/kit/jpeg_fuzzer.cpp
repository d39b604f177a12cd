// JPEG decoding as profile pictures and bundle images meet it: any bytes decode within the pixel cap or
// fail with a reason, never a crash, and a decoded image encodes again. The next image after a failure
// still decodes (a damaged stream must not spoil the decoder that the thread keeps).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/assets/ImageDecoder.h"
#include "platform/assets/JpegDecoder.h"
#include "platform/assets/JpegEncoder.h"
#include "platform/engine/Debug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string known = [] {
    engine::Debug::setConsoleOutput(false);
    const uint8_t grey[4 * 4 * 4] = {128};
    return *engine::JpegEncoder::encode(4, 4, grey, 75, nullptr);
  }();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  // A small cap, so that a small file that declares a huge image stops at the header.
  auto image = engine::ImageDecoder::decode(bytes, &error, uint64_t{16} << 20);
  if (image) {
    if (image->rgba.size() != static_cast<size_t>(image->width) * image->height * 4) __builtin_trap();
    if (!engine::JpegEncoder::encode(image->width, image->height, image->rgba.data(), 1 + size % 100, &error))
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  if (!engine::JpegDecoder::decode(known, &error)) __builtin_trap();
  return 0;
}
