// Drawings rasterised at their exact size and angle on the output, kept
// while they are used. Vector replay of a small outlined shape costs far
// more than copying its pixels, and most drawings only move from frame to
// frame, so a drawing seen again under the same scale and angle is copied.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <unordered_map>

#include "runtime/geometry.h"

namespace render {

class Bitmaps {
 public:
  ~Bitmaps();

  // The picture of rec under device matrix m, with its top left in device
  // pixels in x, y; the translation is rounded to a quarter pixel. Null the
  // first time a scale and angle are seen (a drawing spinning or growing
  // would only fill the cache; it is drawn as vectors) or when it is too
  // big to keep.
  cairo_surface_t* get(cairo_surface_t* rec, const rt::Rect& box, const rt::Matrix& m, uint64_t frame, int& x, int& y);
  // Forgets pictures unused for a while, and the oldest beyond the budget.
  void sweep(uint64_t frame);
  void clear();
  size_t bytes() const { return bytes_; }
  size_t count() const { return map_.size(); }

 private:
  struct Key {
    const void* rec;
    double a, b, c, d;
    int phase;  // quarter-pixel offsets, x * 4 + y
    bool operator==(const Key& o) const {
      return rec == o.rec && a == o.a && b == o.b && c == o.c && d == o.d && phase == o.phase;
    }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  struct Entry {
    cairo_surface_t* img = nullptr;
    int ox = 0, oy = 0;  // image origin from the whole-pixel position
    uint64_t used = 0;
  };
  std::unordered_map<Key, Entry, KeyHash> map_;
  // Scales and angles seen once (phase 0 in the key): the second sighting,
  // at any phase, makes a picture.
  std::unordered_map<Key, uint64_t, KeyHash> seen_;
  size_t bytes_ = 0;
};

}  // namespace render
