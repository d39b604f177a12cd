/*
 * Picks a decoder from the leading bytes, trying JPEG before PNG, and passes the caller's error
 * pointer and pixel limit on unchanged.
 */
#include "platform/assets/ImageDecoder.h"

namespace engine {

std::optional<DecodedImage> ImageDecoder::decode(std::string_view bytes, std::string* error, uint64_t maxPixelBytes) {
  if (JpegDecoder::isJpeg(bytes)) return JpegDecoder::decode(bytes, error, maxPixelBytes);
  if (!PngDecoder::isPng(bytes)) {
    if (error) *error = "not a PNG or JPEG image";
    return std::nullopt;
  }
  return PngDecoder::decode(bytes, error, maxPixelBytes);
}

}  // namespace engine
