#include "presentation_options.h"

#include <sstream>
#include <string>

namespace gameshell {

void addPresentationOptions(CLI::App& command, shell::RunOptions& options) {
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
        if (!(in >> o->screenWidth >> x >> o->screenHeight) || (x != 'x' && x != 'X') || o->screenWidth <= 0 ||
            o->screenHeight <= 0 || in.peek() != EOF)
          throw CLI::ValidationError("--size", "expected WIDTHxHEIGHT in pixels, e.g. 540x960, not " + v);
      },
      "Screen size in pixels, WIDTHxHEIGHT (default 1080x1920)");
  command.add_option_function<std::string>(
      "--capture", [o](const std::string& v) { o->captureDir = v; }, "Write drawn frames into this folder as PNG files");
  command.add_option("--capture-every", o->captureEvery, "With --capture: every Nth frame (default 1)")
      ->check(CLI::PositiveNumber);
  command.add_option_function<std::string>(
      "--audio-out", [o](const std::string& v) { o->audioOut = v; },
      "Write the sound mix into this WAV file (48 kHz stereo, 16-bit), in any mode");
}

}  // namespace gameshell
