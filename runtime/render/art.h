// Drawings parsed once and kept as cairo recordings, replayed every frame.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/geometry.h"

namespace render {

// A drawing made only of upright rectangles, each shape of one plain colour
// (a cover, a flash, the frames round the stage), known from its file:
// filled as such, which is cheaper than copying a picture of it, keeps none
// and is exact at any size.
struct Solid {
  struct Ring {
    rt::Rect r;
    bool clockwise;  // on screen, y downward: it counts for the non-zero rule
  };
  // One shape of the file, filled over the ones before it.
  struct Fill {
    std::vector<Ring> rings;
    bool evenOdd = false;
    uint32_t colour = 0;  // 0xRRGGBB
    double alpha = 1;
  };
  std::vector<Fill> fills;  // none: not solid
  bool is() const { return !fills.empty(); }
};

// The solid an SVG text draws: rects, or paths of upright rectangles, each
// filled with one plain colour, inside the viewBox `box`, and nothing else
// (no stroke, transform, style, group). False, out left empty, otherwise.
bool solidOf(const std::string& svg, const rt::Rect& box, Solid& out);

// One SVG, recorded twice: once as the file draws it (smooth edges) and
// once with every shape forced to crisp edges, because librsvg chooses the
// anti-aliasing of each shape itself and a recording replays what it chose.
struct Art {
  rt::Rect box;  // the viewBox, around the registration point
  cairo_surface_t* smooth = nullptr;
  cairo_surface_t* crisp = nullptr;
  Solid solid;

  Art() = default;
  Art(const Art&) = delete;
  Art& operator=(const Art&) = delete;
  Art(Art&& o) noexcept : box(o.box), smooth(o.smooth), crisp(o.crisp), solid(std::move(o.solid)) {
    o.smooth = o.crisp = nullptr;
  }
  ~Art();

  // Parses path. False with "path: reason" in err.
  bool load(const std::string& path, std::string& err);
};

// The SVG text with the opacity of each lone single-paint shape moved onto
// its paint, which draws the same without a group per shape.
std::string flattenOpacity(const std::string& svg);

}  // namespace render
