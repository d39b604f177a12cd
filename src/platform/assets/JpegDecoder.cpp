/*
 * Turns JPEG bytes into RGBA pixels in two steps over the same input: the header gives the
 * dimensions, which are checked against the caller's limit, and then the pixels are decompressed
 * into a buffer of exactly that size. The libturbojpeg handle is kept per thread, so concurrent
 * calls share no decoder state. A failure after the signature check goes through one helper, which
 * also drops that handle.
 */
#include "platform/assets/JpegDecoder.h"

#include <climits>

#include "platform/assets/TurboJpegHandle.h"

namespace engine {
namespace {

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

thread_local TurboJpegHandle<tjInitDecompress> decompressor;

// `text` is an owned string built before the call, so a message from tjGetErrorStr2 is already
// copied out when the handle is dropped.
std::optional<DecodedImage> failed(std::string* error, std::string text) {
  decompressor.drop();
  setError(error, std::move(text));
  return std::nullopt;
}

}  // namespace

bool JpegDecoder::isJpeg(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

std::optional<DecodedImage> JpegDecoder::decode(std::string_view bytes, std::string* error, uint64_t maxPixelBytes) {
  // libturbojpeg takes the length as unsigned long, which has 32 bits on 64-bit Windows; without
  // this test the casts below could cut it.
  if (!isJpeg(bytes) || bytes.size() > ULONG_MAX) {
    setError(error, "not a JPEG image");
    return std::nullopt;
  }
  tjhandle h = decompressor.get();
  if (!h) return failed(error, "the JPEG decoder is not available");
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(h, data, static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                          &colorspace) != 0)
    return failed(error, std::string("damaged JPEG image: ") + tjGetErrorStr2(h));
  // Widened before multiplying: 40000x40000 needs 6,400,000,000 bytes, which would wrap in 32 bits
  // and could slip under the limit.
  uint64_t size = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0) * 4;
  if (width <= 0 || height <= 0 || size > maxPixelBytes)
    return failed(error, "JPEG image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is too large");
  DecodedImage out;
  out.width = width;
  out.height = height;
  out.rgba.resize(size);
  // A warning (a truncated or corrupt stream) fails the decode too: what it fills in is not the image.
  // The scan limit stops progressive files built to take minutes.
  if (tjDecompress2(h, data, static_cast<unsigned long>(bytes.size()), out.rgba.data(), width, 0, height, TJPF_RGBA,
                    TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
    return failed(error, std::string("damaged JPEG image: ") + tjGetErrorStr2(h));
  return out;
}

}  // namespace engine
