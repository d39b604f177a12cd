#include "platform/render/text/ShapeCache.h"

#include <unordered_map>

namespace render {
namespace {

struct HbBuffer {
  hb_buffer_t* buffer = hb_buffer_create();
  ~HbBuffer() { hb_buffer_destroy(buffer); }
};

struct Cache {
  HbBuffer buffer;
  std::unordered_map<std::string, std::vector<ShapedGlyph>> runs;
  size_t bytes = 0;
  std::string key;                  // reused, so a lookup allocates nothing once warm
  std::vector<ShapedGlyph> uncached;  // a run too long to keep
};

Cache& cache() {
  static Cache c;
  return c;
}

// Where the UTF-8 character around `at` starts.
size_t charStart(std::string_view s, size_t at) {
  while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xc0) == 0x80) --at;
  return at;
}

}  // namespace

const std::vector<ShapedGlyph>& ShapeCache::shape(Font::Face& face, std::string_view text, size_t begin, size_t end) {
  Cache& c = cache();
  // Key: face id, the character before the run, the run, the character after (lengths keep them apart).
  size_t before = begin > 0 ? charStart(text, begin - 1) : begin;
  size_t after = end;
  if (after < text.size())
    for (++after; after < text.size() && (static_cast<unsigned char>(text[after]) & 0xc0) == 0x80;) ++after;
  c.key.clear();
  c.key.append(reinterpret_cast<const char*>(&face.id), sizeof face.id);
  c.key += static_cast<char>(begin - before);
  c.key += static_cast<char>(after - end);
  c.key.append(text.substr(before, after - before));
  const bool keep = end - begin <= kMaxRunBytes;
  if (keep) {
    auto it = c.runs.find(c.key);
    if (it != c.runs.end()) return it->second;
  }

  hb_buffer_t* buf = c.buffer.buffer;
  hb_buffer_reset(buf);
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(begin),
                     static_cast<int>(end - begin));
  hb_buffer_guess_segment_properties(buf);
  hb_shape(face.hb, buf, nullptr, 0);
  unsigned count = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
  std::vector<ShapedGlyph> glyphs(count);
  for (unsigned g = 0; g < count; ++g)  // clusters relative to the run, so the same run elsewhere matches
    glyphs[g] = {info[g].codepoint, static_cast<uint32_t>(info[g].cluster - begin), pos[g].x_advance,
                 pos[g].x_offset, pos[g].y_offset};
  if (!keep) {
    c.uncached = std::move(glyphs);
    return c.uncached;
  }
  const size_t bytes = c.key.size() + glyphs.size() * sizeof(ShapedGlyph);
  if (c.runs.size() >= kMaxRuns || c.bytes + bytes > kMaxBytes) clear();
  c.bytes += bytes;
  return c.runs.emplace(c.key, std::move(glyphs)).first->second;
}

size_t ShapeCache::size() { return cache().runs.size(); }

size_t ShapeCache::bytes() { return cache().bytes; }

void ShapeCache::clear() {
  cache().runs.clear();
  cache().bytes = 0;
}

}  // namespace render
