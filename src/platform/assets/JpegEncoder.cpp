/*
 * Compresses RGBA pixels into a JPEG held in a string. Arguments are checked first, then the
 * calling thread's own compressor writes straight into the string, which is finally cut to the
 * length produced. The texture overload only unpacks its argument and joins the same path.
 */
#include "platform/assets/JpegEncoder.h"

#include "platform/assets/Texture2D.h"
#include "platform/assets/TurboJpegHandle.h"

namespace engine {
namespace {

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

thread_local TurboJpegHandle<tjInitCompress> compressor;

}  // namespace

std::optional<std::string> JpegEncoder::encode(int width, int height, const uint8_t* rgba, int quality,
                                               std::string* error) {
  if (width <= 0 || height <= 0 || width > 65500 || height > 65500 || !rgba) {
    setError(error, "cannot encode a " + std::to_string(width) + "x" + std::to_string(height) + " image as JPEG");
    return std::nullopt;
  }
  if (quality < 1 || quality > 100) {
    setError(error, "JPEG quality " + std::to_string(quality) + " is not between 1 and 100");
    return std::nullopt;
  }
  tjhandle h = compressor.get();
  if (!h) {
    setError(error, "the JPEG encoder is not available");
    return std::nullopt;
  }
  // Into a buffer of the largest size the image can take, so libturbojpeg never reallocates it.
  std::string out(tjBufSize(width, height, TJSAMP_420), '\0');
  auto* buffer = reinterpret_cast<unsigned char*>(out.data());
  // Goes in as the capacity of the buffer and comes back as the number of bytes written.
  unsigned long size = static_cast<unsigned long>(out.size());
  if (tjCompress2(h, rgba, width, 0, height, TJPF_RGBA, &buffer, &size, TJSAMP_420, quality, TJFLAG_NOREALLOC) != 0) {
    // The message is read before the drop below, since it is asked of the handle that is about to
    // go.
    setError(error, std::string("JPEG encoding failed: ") + tjGetErrorStr2(h));
    compressor.drop();
    return std::nullopt;
  }
  // Removes the unused tail of the worst-case buffer, which would otherwise follow the image as
  // zero bytes.
  out.resize(size);
  return out;
}

std::optional<std::string> JpegEncoder::encode(const Texture2D& texture, int quality, std::string* error) {
  return encode(texture.width(), texture.height(), texture.pixels().data(), quality, error);
}

}  // namespace engine
