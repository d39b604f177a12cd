// `gameshell run` with a desktop window, captured frames and scripted input, on the demo's title screen.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/TempDir.h"
#include "support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, because an ofstream creates a file but not the folders above it.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// The demo's title screen and its Lua, packed as content of its own: an entry module that shows the
// screen, prints what it hears and stays until the input script quits.
class RunWindowTest : public ::testing::Test {
 protected:
  // Runs before each test, so each one packs its own project in its own temporary folder and
  // shares no output with the others.
  void SetUp() override {
    const fs::path demo = fs::path(GS_SOURCE_DIR) / "demo/game/v2";
    const fs::path project = dir / "project";
    fs::create_directories(project / "assets");
    // These three folders are the ones the bundle rules below name, so a folder added here needs a
    // rule there as well.
    for (const char* folder : {"title", "sound", "fx"})
      fs::copy(demo / "assets" / folder, project / "assets" / folder, fs::copy_options::recursive);
    for (const char* module : {"title", "fx"})
      write(project / "lua/game" / (std::string(module) + ".lua"),
            testsupport::readWholeFile(demo / "lua/game" / (std::string(module) + ".lua")));
    write(project / "content.json", R"({"version": 1, "bundleRules": [{"directory": "title/", "rule": "PackToRootFolder"},
      {"directory": "sound/", "rule": "PackToRootFolder"}, {"directory": "fx/", "rule": "PackToRootFolder"}]})");
    // The print comes after show() returns, so a "window open" line in the output also tells that
    // show() raised no error in the coroutine.
    write(project / "lua/auto_update.lua", R"(
      CS.XLoader.Initialize(false)
      x_coroutine.create(function()
        Yield()
        require("game.title").show()
        print("window open: " .. tostring(CS.DesktopWindow.isOpen))
      end)
    )");
    // pack writes under out, where runArgs later finds out/package. A fatal failure in SetUp makes
    // GoogleTest skip the test body, so no test runs without content.
    auto packed = gameshell({"pack", project.string(), (dir / "out").string()});
    ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
  }

  // Puts the program's path in front of the arguments and waits for the outcome: exit status,
  // standard output and standard error. The list is taken by value, so the caller's copy stays as
  // it was. Entries of env have the form NAME=value.
  testsupport::ProcessOutcome gameshell(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), GS_GAMESHELL);
    return testsupport::runProcess(std::move(args), dir / "tmp", env);
  }
  // Gives the arguments shared by the runs, with the extra ones at the end. No --frames is among
  // them, so a caller must pass a frame count or an input script that quits.
  std::vector<std::string> runArgs(std::vector<std::string> extra) {
    std::vector<std::string> args = {"run", "--package", (dir / "out/package").string(), "--data", (dir / "data").string(),
                                     "--size", "270x480", "--fixed-step", "0.016"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  // Must stay declared before dir: members are initialised in declaration order, and dir takes its
  // path from this one.
  testsupport::TempDir dir_;
  fs::path dir{dir_.path()};
};

// At 270x480 the screen is half the design size: Play's centre is at (135, 180) from the bottom left,
// the gem's at (135, 110). The runs take a fixed step, so the screen is shown on the same early frame
// however loaded the machine is, long before the input.
constexpr const char* kScript = R"({"events": [
  {"frame": 120, "click": [135, 180]},
  {"frame": 130, "drag": [[135, 110], [185, 150]], "frames": 5},
  {"frame": 145, "quit": true}]})";

TEST_F(RunWindowTest, TheWindowShowsTheTitleScreenTakesAScriptedClickAndQuits) {
  // GTEST_SKIP returns from the test, so the display below is not started where the program is
  // absent.
  if (testsupport::VirtualDisplay::program().empty()) GTEST_SKIP() << "Xvfb is not installed: no display to open a window on";
  testsupport::VirtualDisplay x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  write(dir / "input.json", kScript);
  // With every 140th frame captured from frame 1 on, the second capture is frame 141, after the
  // drag that starts at 130 and before the quit at 145. The dummy driver lets SDL run without a
  // sound device, and LSAN_OPTIONS matters only in builds with the leak checker.
  auto run = gameshell(runArgs({"--window", "--input", (dir / "input.json").string(), "--capture", (dir / "frames").string(),
                                "--capture-every", "140"}),
                       {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy",
                        "LSAN_OPTIONS=suppressions=" GS_SOURCE_DIR "/tests/support/lsan-display.supp"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("title: the title screen is shown"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.out.find("window open: true"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("title: Play clicked (1) at 135, 180"), std::string::npos) << run.out << run.err;
  // The drop is reported at the drag's end point in the script, not at the gem's starting place.
  EXPECT_NE(run.out.find("title: gem dropped at 185, 150"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_regular_file(dir / "frames/frame-000141.png"));
}

TEST_F(RunWindowTest, HeadlessRunsCaptureFramesAndRefuseBadSetUps) {
  write(dir / "input.json", kScript);
  // An empty DISPLAY hides a desktop the test may be running on, so the run can't lean on it.
  auto run = gameshell(runArgs({"--input", (dir / "input.json").string(), "--capture", (dir / "frames").string(),
                                "--capture-every", "70"}),
                       {"DISPLAY="});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("window open: false"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("title: Play clicked (1)"), std::string::npos) << run.out;
  // The captured frames are 1, 1 + 70 and 1 + 140. The next would be 211, long after the script
  // quits at 145.
  for (const char* frame : {"frame-000001.png", "frame-000071.png", "frame-000141.png"})
    EXPECT_TRUE(fs::is_regular_file(dir / "frames" / frame)) << frame;
  EXPECT_FALSE(fs::exists(dir / "frames/frame-000002.png"));

  // A plain file stands where the parent folder would go, so creating frames beneath it must fail,
  // whatever rights the user has.
  write(dir / "blocker", "a file where the folder should be");
  auto unwritable = gameshell(runArgs({"--capture", (dir / "blocker/frames").string(), "--frames", "3"}));
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("[FrameCapture] cannot write frames into " + (dir / "blocker/frames").string()),
            std::string::npos)
      << unwritable.err;

  // The event names two actions, tap and key, where one is allowed. Events are counted from 0 in
  // the error.
  write(dir / "bad.json", R"({"events": [{"frame": 3, "tap": [1, 2], "key": "A"}]})");
  auto malformed = gameshell(runArgs({"--input", (dir / "bad.json").string(), "--frames", "3"}));
  EXPECT_EQ(malformed.status, 1);
  EXPECT_NE(malformed.err.find("[InputScript] " + (dir / "bad.json").string() + ": event 0: an event needs exactly one"),
            std::string::npos)
      << malformed.err;

  // Sizes no screen has, and a capture of every 0th frame, are refused before anything is made.
  struct BadOption {
    // Needs at least two entries, because the second one labels the case in failure output.
    std::vector<std::string> args;
    // A part of the expected error text, looked up anywhere in standard error.
    std::string error;
  } badOptions[] = {
      {{"--size", "100000x100000"}, "--size: each side must be 1 to 16384 pixels, not 100000x100000"},
      {{"--size", "16385x10"}, "each side must be 1 to 16384 pixels"},
      {{"--size", "99999999999x10"}, "expected WIDTHxHEIGHT in pixels"},
      {{"--capture", (dir / "frames").string(), "--capture-every", "0"},
       "--capture-every: a whole number of frames from 1 is expected, not 0"},
      {{"--capture", (dir / "frames").string(), "--capture-every", "1.5"}, "not 1.5"},
  };
  // 16385 is one above the largest side, while 99999999999 does not fit in 32 bits and is answered
  // with the format error instead of the range error.
  for (const auto& bad : badOptions) {
    SCOPED_TRACE(bad.args[1]);
    // Built by hand because runArgs already passes a --size, which would stand beside the one
    // under test.
    std::vector<std::string> args = {"run", "--package", (dir / "out/package").string(), "--data", (dir / "data").string(),
                                      "--frames", "3"};
    args.insert(args.end(), bad.args.begin(), bad.args.end());
    auto refused = gameshell(args);
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find(bad.error), std::string::npos) << refused.err;
    // 100000x100000 is ten billion pixels. The refusal has to come from the check of the option,
    // not from an allocation that failed.
    EXPECT_EQ(refused.err.find("bad_alloc"), std::string::npos) << refused.err;
  }

  // Both variables are emptied so that neither an X11 nor a Wayland session of the machine can
  // supply the window.
  auto noDisplay = gameshell(runArgs({"--window", "--frames", "3"}), {"DISPLAY=", "WAYLAND_DISPLAY="});
  EXPECT_EQ(noDisplay.status, 1);
  EXPECT_NE(noDisplay.err.find("[DesktopWindow.Open]"), std::string::npos) << noDisplay.err;
}

TEST_F(RunWindowTest, FramesAreTheSameWhateverTheDrawingThreadsAndRedraw) {
  write(dir / "input.json", kScript);
  std::vector<std::string> frames;
  // The first list spells out its type, from which the loop deduces the element type for the two
  // plain brace lists after it.
  for (std::vector<std::string> options : {std::vector<std::string>{"--render-threads", "1", "--full-redraw"},
                                           {"--render-threads", "7"}, {"--render-threads", "2", "--full-redraw"}}) {
    // The count of results so far names the folder: frames0, frames1, frames2. No run can pass by
    // finding the captures of the one before.
    fs::path out = dir / ("frames" + std::to_string(frames.size()));
    options.insert(options.end(), {"--input", (dir / "input.json").string(), "--capture", out.string(), "--capture-every", "70"});
    auto run = gameshell(runArgs(options), {"DISPLAY="});
    // Has to be fatal: the comparisons after the loop index three results, and a pass that went on
    // without its result would leave them short.
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Frame 71 comes before the click at 120 and frame 141 after the drag, so the untouched and
    // the changed screen are both compared, byte for byte.
    frames.push_back(testsupport::readWholeFile(out / "frame-000071.png") + testsupport::readWholeFile(out / "frame-000141.png"));
  }
  // Three empty results would be equal too, so the reference must hold something.
  EXPECT_FALSE(frames[0].empty());
  EXPECT_EQ(frames[1], frames[0]);
  EXPECT_EQ(frames[2], frames[0]);
  auto refused = gameshell(runArgs({"--render-threads", "0", "--frames", "1"}));
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("--render-threads"), std::string::npos) << refused.err;
}

}  // namespace
