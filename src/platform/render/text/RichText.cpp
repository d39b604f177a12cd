/*
 * Splits markup into plain text and styled runs. parse() scans for tags and hands the text between
 * them to Parser::append(), which stamps it with the style in force, while Parser::tag() changes
 * that style. Colours, sizes and links are stacks and bold and italic are counters, so nested tags
 * restore what held outside them. A tag that is unknown, malformed or closes nothing stays in the
 * text as written. Runs are byte ranges that follow one another without gaps.
 */
#include "platform/render/text/RichText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace render {
namespace {

struct NamedColor {
  const char* name;
  engine::Color color;
};

constexpr NamedColor kNamedColors[] = {
    {"white", {1, 1, 1, 1}},        {"black", {0, 0, 0, 1}},        {"red", {1, 0, 0, 1}},
    {"green", {0, 1, 0, 1}},        {"blue", {0, 0, 1, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
    {"cyan", {0, 1, 1, 1}},         {"magenta", {1, 0, 1, 1}},      {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},  {"purple", {0.63f, 0.13f, 0.94f, 1}},
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts a name from the table in either case, or # with 3, 4, 6 or 8 hex digits; anything else
// gives nullopt.
std::optional<engine::Color> parseColor(std::string_view v) {
  if (v.empty()) return std::nullopt;
  if (v[0] != '#') {
    for (const auto& named : kNamedColors)
      if (v.size() == std::strlen(named.name) && std::equal(v.begin(), v.end(), named.name, [](char a, char b) {
            // Setting bit 0x20 lowercases an ASCII letter, and the table's names are lowercase.
            return (a | 0x20) == b;
          }))
        return named.color;
    return std::nullopt;
  }
  v.remove_prefix(1);
  int digits[8] = {};
  if (v.size() != 3 && v.size() != 4 && v.size() != 6 && v.size() != 8) return std::nullopt;
  for (size_t i = 0; i < v.size(); ++i)
    if ((digits[i] = hexDigit(v[i])) < 0) return std::nullopt;
  auto channel = [&](int i) {
    // A short digit is doubled by the factor 17: in #f80 the 8 becomes 136, as 88 would. In
    // #ff8000 the pair 80 is 8 * 16 + 0 = 128.
    return v.size() <= 4 ? digits[i] * 17 / 255.0f : (digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f;
  };
  bool hasAlpha = v.size() == 4 || v.size() == 8;
  return engine::Color{channel(0), channel(1), channel(2), hasAlpha ? channel(3) : 1.0f};
}

std::optional<float> parseNumber(std::string_view v) {
  float out = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  // The whole text must be a number, so "12px" fails; from_chars also accepts "inf" and "nan",
  // which isfinite turns away.
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(out)) return std::nullopt;
  return out;
}

// A percentage is taken of the base size, a signed number is added to the enclosing size, and a
// bare number stands alone. With base 20 and current 30, "150%" gives 30, "+4" gives 34 and "-40"
// stops at 0.
std::optional<float> parseSize(std::string_view v, float current, float base) {
  if (v.empty()) return std::nullopt;
  if (v.back() == '%') {
    auto n = parseNumber(v.substr(0, v.size() - 1));
    if (!n || base <= 0) return std::nullopt;
    return std::max(0.0f, base * *n / 100.0f);
  }
  if (v[0] == '+' || v[0] == '-') {
    // from_chars rejects a leading plus, so it is cut off; a minus stays as part of the number.
    auto n = parseNumber(v.substr(v[0] == '+' ? 1 : 0));
    if (!n || base <= 0) return std::nullopt;
    return std::max(0.0f, current + *n);
  }
  auto n = parseNumber(v);
  if (!n || *n < 0) return std::nullopt;
  return n;
}

std::string_view unquote(std::string_view v) {
  // The length check keeps a lone quote from counting as both ends.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

struct Parser {
  float base;
  RichText out;
  std::vector<engine::Color> colors;
  std::vector<float> sizes;
  std::vector<std::pair<std::string, int>> links;
  int bold = 0, italic = 0, linkCount = 0;

  TextStyle style() const {
    TextStyle s;
    if (!colors.empty()) s.color = colors.back();
    if (!sizes.empty()) s.size = sizes.back();
    s.bold = bold > 0;
    s.italic = italic > 0;
    if (!links.empty()) s.link = links.back().first;
    return s;
  }
  int linkIndex() const { return links.empty() ? -1 : links.back().second; }

  void append(std::string_view text) {
    if (text.empty()) return;
    TextStyle s = style();
    int link = linkIndex();
    size_t begin = out.text.size();
    out.text.append(text);
    // Merges with the last run when nothing changed, as after an unknown tag or an empty pair like
    // <b></b>. The link index is compared too, so two neighbouring links with the same target stay
    // separate.
    if (!out.runs.empty() && out.runs.back().style == s && out.runs.back().link == link) {
      out.runs.back().end = out.text.size();
      return;
    }
    out.runs.push_back({begin, out.text.size(), s, link});
  }

  // Applies a tag (the text between < and >); false when it is not one we know.
  bool tag(std::string_view t) {
    if (t.empty()) return false;
    if (t[0] == '/') {
      std::string_view name = t.substr(1);
      // Each kind closes on its own, so overlapping tags such as <b><i></b></i> work. The comma
      // changes the state and then returns true.
      if (name == "b" && bold > 0) return --bold, true;
      if (name == "i" && italic > 0) return --italic, true;
      if (name == "color" && !colors.empty()) return colors.pop_back(), true;
      if (name == "size" && !sizes.empty()) return sizes.pop_back(), true;
      if ((name == "link" || name == "a") && !links.empty()) return links.pop_back(), true;
      return false;
    }
    if (t == "b") return ++bold, true;
    if (t == "i") return ++italic, true;
    size_t eq = t.find('=');
    std::string_view name = t.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : unquote(t.substr(eq + 1));
    if (name == "color" && eq != std::string_view::npos) {
      auto c = parseColor(value);
      if (!c) return false;
      colors.push_back(*c);
      return true;
    }
    if (name == "size" && eq != std::string_view::npos) {
      float current = sizes.empty() ? base : sizes.back();
      auto s = parseSize(value, current, base);
      if (!s) return false;
      sizes.push_back(*s);
      return true;
    }
    if (name == "link" && eq != std::string_view::npos) {
      links.emplace_back(std::string(value), linkCount++);
      return true;
    }
    // Tested on its own because the name cut at '=' would be "a href" here.
    if (t.starts_with("a href=")) {
      links.emplace_back(std::string(unquote(t.substr(7))), linkCount++);
      return true;
    }
    return false;
  }
};

}  // namespace

RichText RichText::plain(std::string_view text) {
  RichText out;
  out.text = std::string(text);
  if (!out.text.empty()) out.runs.push_back({0, out.text.size(), {}, -1});
  return out;
}

RichText RichText::parse(std::string_view markup, float baseSize) {
  Parser p{baseSize, {}, {}, {}, {}};
  size_t i = 0, literalStart = 0;
  while (i < markup.size()) {
    if (markup[i] != '<') {
      ++i;
      continue;
    }
    size_t close = markup.find('>', i + 1);
    size_t nextOpen = markup.find('<', i + 1);
    // Without a closing bracket ahead no more tags can follow; the rest is appended after the
    // loop.
    if (close == std::string_view::npos) break;
    // When no further '<' exists nextOpen is npos, the largest value, so the test fails as it
    // should.
    if (nextOpen < close) {  // "a < b <b>": the first '<' is text
      i = nextOpen;
      continue;
    }
    std::string_view body = markup.substr(i + 1, close - i - 1);
    // The text before the tag takes the style that held before it; a tag we do not know changes
    // nothing and stays part of the text that follows.
    p.append(markup.substr(literalStart, i - literalStart));
    literalStart = i;
    if (p.tag(body)) literalStart = close + 1;
    i = close + 1;
  }
  // Tags still open here simply hold to the end of the text.
  p.append(markup.substr(literalStart));
  return std::move(p.out);
}

}  // namespace render
