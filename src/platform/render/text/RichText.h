#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"

namespace render {

// The style of a stretch of text.
struct TextStyle {
  std::optional<engine::Color> color;  // none: the label's colour
  bool bold = false;
  bool italic = false;
  std::optional<float> size;           // none: the label's font size
  std::string link;                    // "" outside links
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Text with its markup taken out. The tags, which nest:
//   <b>…</b>  <i>…</i>
//   <color=#rrggbb>, <color=#rrggbbaa>, <color=#rgb>, <color=name> (white, black, red, green, blue,
//       yellow, cyan, magenta, grey/gray, orange, purple) … </color>
//   <size=N> (units), <size=N%> or <size=+N>/<size=-N> (relative) … </size>
//   <link=id> or <link="id"> … </link>;  <a href=id> or <a href="id"> … </a>
// A tag that is not one of these, a malformed one, or a closing tag without its opening stays in the
// text as written; tags left open end with the text.
struct RichText {
  struct Run {
    size_t begin = 0;  // byte range in `text`
    size_t end = 0;
    TextStyle style;
    int link = -1;     // which link element of the text it lies in (counted from 0), or -1
  };
  std::string text;
  std::vector<Run> runs;  // consecutive, covering `text`

  // Relative sizes (<size=50%>, <size=+4>) are taken against `baseSize`; without one (0) they are
  // left as text.
  static RichText parse(std::string_view markup, float baseSize = 0.0f);
  // The whole text in one plain run (markup off).
  static RichText plain(std::string_view text);
};

}  // namespace render
