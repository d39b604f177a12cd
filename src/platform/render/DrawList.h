#pragma once

#include <span>
#include <vector>

#include "platform/render/Quad.h"

namespace render {

// The quads of one view, put in draw order by sort().
class DrawList {
 public:
  // Refuses (with an error log line, at most once a frame per kind of fault) quads with non-finite
  // numbers; quads of zero area are dropped silently, since empty rectangles are ordinary in UI.
  void add(const Quad& quad);
  void clear() { quads_.clear(); }
  // Stable sort by key.
  void sort();
  std::span<const Quad> quads() const { return quads_; }
  size_t size() const { return quads_.size(); }
  bool empty() const { return quads_.empty(); }

 private:
  std::vector<Quad> quads_;
};

}  // namespace render
