/*
 * Checks periodic frame capture by stepping a simulated world, then looking at the temporary
 * folder and the log. Start takes a folder and an interval and returns an object that listens for
 * frames as long as it lives, or a false value when either argument is refused. Frames come from
 * world.step, so each case sets up its folder first and steps afterwards.
 */
#include "platform/window/FrameCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Screen.h"
#include "platform/engine/testing/World.h"
#include "platform/render/Framebuffer.h"
#include "platform/render/Renderer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class FrameCaptureTest : public ::testing::Test {
 protected:
  FrameCaptureTest() { engine::Screen::setResolution(8, 6); }
  // This body runs before the members are destroyed, so the renderer is taken down while the world
  // still exists.
  ~FrameCaptureTest() override {
    render::Renderer::uninstall();
    render::Renderer::reset();
  }
  testsupport::TempDir dir;
  testsupport::LogCapture log;
  engine::testing::World world;
};

TEST_F(FrameCaptureTest, WritesEveryNthFrameAsAPngOfTheScreen) {
  auto capture = window::FrameCapture::Start(dir / "frames", 3);
  ASSERT_TRUE(capture);
  world.step(7);
  // The first frame counts, then every third one: 7 steps at interval 3 write frames 1, 4 and 7.
  // File names carry the frame number, not a running index.
  EXPECT_EQ(capture->written(), 3);
  for (const char* name : {"frame-000001.png", "frame-000004.png", "frame-000007.png"})
    EXPECT_TRUE(fs::is_regular_file(fs::path(dir / "frames") / name)) << name;
  EXPECT_FALSE(fs::exists(dir / "frames/frame-000002.png"));
  EXPECT_FALSE(fs::exists(dir / "frames/.capture-probe"));
  std::ifstream png(dir / "frames/frame-000004.png", std::ios::binary);
  char magic[4] = {};
  png.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  capture.reset();  // stops listening
  world.step(3);
  EXPECT_FALSE(fs::exists(dir / "frames/frame-000010.png"));
}

TEST_F(FrameCaptureTest, AFolderThatCannotTakeFilesIsRefusedWithALogLine) {
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(window::FrameCapture::Start(dir / "file/frames"));
  EXPECT_TRUE(log.containsError("[FrameCapture] cannot write frames into " + (dir / "file/frames")));
  EXPECT_FALSE(window::FrameCapture::Start(dir / "ok", 0));
  EXPECT_TRUE(log.containsError("the interval must be 1 or more"));
}

TEST_F(FrameCaptureTest, AFolderThatGoesAwayStopsTheCaptureOnce) {
  auto capture = window::FrameCapture::Start(dir / "gone");
  ASSERT_TRUE(capture);
  world.step();
  fs::remove_all(dir / "gone");
  std::ofstream(dir / "gone") << "now a file";
  // Five more frames pass, but the log line must appear once and the count stay at 1, so the first
  // failed write ends the capture.
  world.step(5);
  EXPECT_EQ(capture->written(), 1);
  EXPECT_EQ(log.count("[FrameCapture] stopped writing frames into"), 1u);
}

}  // namespace
