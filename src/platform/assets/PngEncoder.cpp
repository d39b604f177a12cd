/*
 * Encodes RGBA pixels to PNG in memory, and optionally on to disk. The texture overload and write
 * both end in the raw-pixel encode, which does the argument checks and the libpng calls. The error
 * pointer may be null there, in which case the message is dropped.
 */
#include "platform/assets/PngEncoder.h"

#include <png.h>

#include <cstring>

#include "platform/assets/Texture2D.h"
#include "platform/engine/Files.h"

namespace engine {
namespace {

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::optional<std::string> PngEncoder::encode(int width, int height, const uint8_t* rgba, std::string* error) {
  // The buffer's length is unknown here, so the caller must guarantee width * height * 4 readable
  // bytes.
  if (width <= 0 || height <= 0 || !rgba) {
    setError(error, "cannot encode an image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
    return std::nullopt;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the number of bytes needed in size; the second call
  // then writes into a string of that length.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr)) {
    setError(error, std::string("PNG encoding failed: ") + image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba, 0, nullptr)) {
    setError(error, std::string("PNG encoding failed: ") + image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  // The second call stores the bytes actually written in size, so the string is cut to match.
  out.resize(size);
  return out;
}

std::optional<std::string> PngEncoder::encode(const Texture2D& texture, std::string* error) {
  // Guards the unchecked pointer passed on below: a 2x3 texture must hold exactly 24 bytes. A
  // texture of zero size with no pixels gets past this test and is refused by the other overload.
  if (texture.pixels().size() != static_cast<size_t>(texture.width()) * texture.height() * 4) {
    setError(error, "texture " + texture.name() + " has no pixels to encode");
    return std::nullopt;
  }
  return encode(texture.width(), texture.height(), texture.pixels().data(), error);
}

bool PngEncoder::write(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error) {
  auto bytes = encode(width, height, rgba, error);
  // Nothing is written to the path when encoding fails, so an existing file there is left alone.
  return bytes && files::writeAtomic(path, *bytes, error);
}

}  // namespace engine
