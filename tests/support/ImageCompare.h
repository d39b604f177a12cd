#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/render/Framebuffer.h"

namespace testsupport {

// How far an image may stray from its golden: a pixel differs when one of its straight-alpha channels
// is off by more than `channel`; at most `pixels` of them (a fraction of the image) may differ.
struct ImageTolerance {
  int channel = 2;
  double pixels = 0.001;
};

// Compares `actual` with the golden PNG `goldenPath`. With GS_UPDATE_GOLDENS=1 in the environment it
// writes `actual` as the new golden instead (and succeeds). On a mismatch it writes NAME.actual.png,
// NAME.expected.png and NAME.diff.png (differences in red over a faded copy of the golden) into
// GS_BINARY_DIR/golden-failures and names them in the failure message.
::testing::AssertionResult matchesGolden(const render::Framebuffer& actual, const std::string& goldenPath,
                                         ImageTolerance tolerance = {});

// Loads a PNG as a framebuffer; empty when it cannot be read.
render::Framebuffer loadPng(const std::string& path);

// The straight-alpha pixel at (x, y), y counted from the bottom, as 0xRRGGBBAA (for readable asserts).
uint32_t rgbaAt(const render::Framebuffer& image, int x, int y);

}  // namespace testsupport
