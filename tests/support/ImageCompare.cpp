/*
 * Checks a rendered framebuffer against a stored PNG and reports the outcome as a gtest assertion
 * result. A check either overwrites the golden, when the environment asks for it, or loads it and
 * compares size first, then pixels. A failed comparison leaves PNGs in a folder under the build
 * directory, and its message names them.
 */
#include "support/ImageCompare.h"

#include <cstdlib>
#include <filesystem>

#include "platform/assets/PngDecoder.h"
#include "platform/engine/Files.h"

namespace testsupport {
namespace {

// Creates the folder on demand; an existing one is fine, so each failure path can call this
// without setup.
std::string failureFolder() {
  std::string dir = std::string(GS_BINARY_DIR) + "/golden-failures";
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

// An unreadable file and an undecodable one both give an empty framebuffer, which the caller must
// test for.
render::Framebuffer loadPng(const std::string& path) {
  auto bytes = engine::files::read(path);
  if (!bytes) return {};
  auto image = engine::PngDecoder::decode(*bytes, nullptr);
  if (!image) return {};
  return render::Framebuffer::fromStraightRgba(image->width, image->height, image->rgba.data());
}

// Mirrors y before the lookup: in a 10-row image, y = 0 reads row 9. The result is packed as
// 0xRRGGBBAA with straight alpha.
uint32_t rgbaAt(const render::Framebuffer& image, int x, int y) {
  render::Pixel p = render::unpremultiplied(image.at(x, image.height() - 1 - y));
  return (render::red(p) << 24) | (render::green(p) << 16) | (render::blue(p) << 8) | render::alpha(p);
}

::testing::AssertionResult matchesGolden(const render::Framebuffer& actual, const std::string& goldenPath,
                                         ImageTolerance tolerance) {
  const char* update = std::getenv("GS_UPDATE_GOLDENS");
  // Only the exact value "1" records; anything else compares as usual. Recording returns before
  // any comparison.
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(goldenPath).parent_path());
    if (!actual.writePng(goldenPath)) return ::testing::AssertionFailure() << "could not write " << goldenPath;
    return ::testing::AssertionSuccess() << "golden " << goldenPath << " updated";
  }
  std::string name = std::filesystem::path(goldenPath).stem().string();
  render::Framebuffer expected = loadPng(goldenPath);
  if (expected.empty()) {
    std::string out = failureFolder() + "/" + name + ".actual.png";
    actual.writePng(out);
    return ::testing::AssertionFailure() << "no golden image " << goldenPath << " (actual written to " << out
                                         << "; run with GS_UPDATE_GOLDENS=1 to record it)";
  }
  // Must come before the pixel loop, which indexes both images with one counter bounded by the
  // actual image.
  if (expected.width() != actual.width() || expected.height() != actual.height()) {
    std::string out = failureFolder() + "/" + name + ".actual.png";
    actual.writePng(out);
    return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << " differs from the golden's "
                                         << expected.width() << "x" << expected.height() << " (actual: " << out << ")";
  }
  render::Framebuffer diff(actual.width(), actual.height());
  size_t differing = 0;
  int worst = 0;
  for (size_t i = 0; i < actual.pixels().size(); ++i) {
    render::Pixel a = render::unpremultiplied(actual.pixels()[i]);
    render::Pixel e = render::unpremultiplied(expected.pixels()[i]);
    // Largest difference over the four channels, alpha included. The casts to int keep the
    // subtraction from wrapping below zero.
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8)
      d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((e >> shift) & 0xff)));
    worst = std::max(worst, d);
    // Faded grey of the golden, red where the images differ.
    uint32_t grey = (render::red(e) + render::green(e) + render::blue(e)) / 3 * render::alpha(e) / 255 / 3 + 40;
    // The limit is inclusive: with a channel tolerance of 2, a difference of 2 passes and 3
    // counts.
    if (d > tolerance.channel) {
      ++differing;
      diff.pixels()[i] = render::makePixel(255, 0, 0, 255);
    } else {
      diff.pixels()[i] = render::makePixel(grey, grey, grey, 255);
    }
  }
  double fraction = static_cast<double>(differing) / std::max<size_t>(1, actual.pixels().size());
  // The pixel tolerance is a share from 0 to 1, not a count: 5 differing pixels in 1000 need at
  // least 0.005.
  if (fraction <= tolerance.pixels) return ::testing::AssertionSuccess();
  std::string base = failureFolder() + "/" + name;
  actual.writePng(base + ".actual.png");
  expected.writePng(base + ".expected.png");
  diff.writePng(base + ".diff.png");
  return ::testing::AssertionFailure() << differing << " pixels (" << fraction * 100 << "%) differ from " << goldenPath
                                       << " by up to " << worst << "; see " << base << ".{actual,expected,diff}.png"
                                       << " (GS_UPDATE_GOLDENS=1 records a new golden)";
}

}  // namespace testsupport
