/*
 * Registers the options that `run` and `demo` share and stores their values straight into the
 * caller's RunOptions. Plain values are bound to fields, while the rest go through callbacks that
 * parse the text and throw a ValidationError for a bad value, which ends the parse as a usage
 * error.
 */
#include "presentation_options.h"

#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/engine/Screen.h"

namespace gameshell {

void addPresentationOptions(CLI::App& command, shell::RunOptions& options) {
  // The callbacks copy this pointer, so they reach the caller's struct itself, which has to
  // outlive the parse.
  shell::RunOptions* o = &options;
  command.add_option_function<std::string>(
      "--input", [o](const std::string& v) { o->inputScript = v; },
      "Play scripted taps, drags and keys from a JSON file (docs/input-script.md)");
  command.add_flag("--window", o->window, "Show the screen in a desktop window (the mouse acts as a touch)");
  command.add_option_function<std::string>(
      "--size",
      [o](const std::string& v) {
        char x = 0;
        std::istringstream in(v);
        // "540x960" reads as 540, x and 960 with nothing left over. "540*960" fails on the
        // separator and "540x960px" on the text that follows the height.
        if (!(in >> o->screenWidth >> x >> o->screenHeight) || (x != 'x' && x != 'X') || in.peek() != EOF)
          throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT in pixels, e.g. 540x960, not " + v);
        // The screen, its window and its captures are that many pixels: a size no screen has would be
        // gigabytes of them.
        if (!engine::Screen::resolutionAllowed(o->screenWidth, o->screenHeight))
          throw CLI::ValidationError("--size", "each side must be 1 to " + std::to_string(engine::Screen::kMaxSide) +
                                                   " pixels, not " + v);
      },
      "Screen size in pixels, WIDTHxHEIGHT (default 1080x1920)");
  auto* capture = command.add_option_function<std::string>(
      "--capture", [o](const std::string& v) { o->captureDir = v; }, "Write drawn frames into this folder as PNG files");
  command
      .add_option_function<std::string>(
          "--capture-every",
          [o](const std::string& v) {
            // stol stops at the first character that does not fit and puts the count it read into
            // used: "10x" gives 10 with 2 of 3 characters used and is refused. An empty value
            // matches on length, but every is still 0 and fails the lower bound.
            size_t used = 0;
            long every = 0;
            try {
              every = std::stol(v, &used);
            } catch (const std::exception&) {
              used = 0;
            }
            // The upper bound is checked while the value is still a long, because the cast below
            // could change a larger number.
            if (used != v.size() || every < 1 || every > std::numeric_limits<int>::max())
              throw CLI::ValidationError("--capture-every", "a whole number of frames from 1 is expected, not " + v);
            o->captureEvery = static_cast<int>(every);
          },
          "With --capture: every Nth frame (default 1)")
      ->needs(capture);
  // The bounds are unsigned, and 0 is refused: leaving the option out is the way to get the
  // default.
  command.add_option("--render-threads", o->renderThreads,
                     "Threads drawing each frame (default: the cores available, at most 8; the pixels are the same)")
      ->check(CLI::Range(1u, 8u));
  command.add_flag("--full-redraw", o->fullRedraw,
                   "Draw every frame whole (by default only the rectangles that changed are drawn again)");
  command.add_option_function<std::string>(
      "--audio-out", [o](const std::string& v) { o->audioOut = v; },
      "Write the sound mix into this WAV file (48 kHz stereo, 16-bit), in any mode");
}

}  // namespace gameshell
