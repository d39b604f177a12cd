#include "platform/render/text/RichText.h"

namespace render {

RichText RichText::plain(std::string_view text) {
  RichText out;
  out.text = std::string(text);
  out.runs.push_back({0, out.text.size(), {}});
  return out;
}

RichText RichText::parse(std::string_view markup) { return plain(markup); }

}  // namespace render
