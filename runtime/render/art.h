// Drawings parsed once and kept as cairo recordings, replayed every frame.
#pragma once

#include <cairo.h>

#include <string>

#include "runtime/geometry.h"

namespace render {

// One SVG, recorded twice: once as the file draws it (smooth edges) and
// once with every shape forced to crisp edges, because librsvg chooses the
// anti-aliasing of each shape itself and a recording replays what it chose.
struct Art {
  rt::Rect box;  // the viewBox, around the registration point
  cairo_surface_t* smooth = nullptr;
  cairo_surface_t* crisp = nullptr;

  Art() = default;
  Art(const Art&) = delete;
  Art& operator=(const Art&) = delete;
  Art(Art&& o) noexcept : box(o.box), smooth(o.smooth), crisp(o.crisp) { o.smooth = o.crisp = nullptr; }
  ~Art();

  // Parses path. False with "path: reason" in err.
  bool load(const std::string& path, std::string& err);
};

// The SVG text with the opacity of each lone single-paint shape moved onto
// its paint, which draws the same without a group per shape.
std::string flattenOpacity(const std::string& svg);

}  // namespace render
