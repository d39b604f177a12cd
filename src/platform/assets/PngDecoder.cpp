/*
 * Decodes PNG bytes to RGBA in libpng's two stages: the first reads the header, the second fills
 * the pixels. The size limit is applied between them, before the pixel buffer is allocated. Each
 * early return after the first stage frees the image structure.
 */
#include "platform/assets/PngDecoder.h"

#include <png.h>

#include <cstring>

namespace engine {
namespace {

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

bool PngDecoder::isPng(std::string_view bytes) {
  return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

std::optional<DecodedImage> PngDecoder::decode(std::string_view bytes, std::string* error, uint64_t maxPixelBytes) {
  if (!isPng(bytes)) {
    setError(error, "not a PNG image");
    return std::nullopt;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    setError(error, std::string("damaged PNG image: ") + image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  // Replaces the format found in the file, so libpng converts palette, grey or 16-bit images to
  // four bytes per pixel.
  image.format = PNG_FORMAT_RGBA;
  // The first factor is 64-bit, so the product is too. At the default limit 8192x8192 just fits,
  // at exactly 268,435,456 bytes.
  uint64_t size = uint64_t{image.width} * image.height * 4;
  if (image.width == 0 || image.height == 0 || size > maxPixelBytes) {
    setError(error, "PNG image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                        " pixels is too large");
    png_image_free(&image);
    return std::nullopt;
  }
  DecodedImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(size);
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    setError(error, std::string("damaged PNG image: ") + image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  // Nothing to free here: png_image_finish_read cleans up the structure itself.
  return out;
}

}  // namespace engine
