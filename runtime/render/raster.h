// The making of one picture: a drawing's recording rasterised into an
// image, then cut down to its ink and looked over for what copying it may
// skip. What to make, and when, is the
// cache's; this only makes.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "runtime/geometry.h"

namespace render {

// A picture made, as the cache keeps it.
struct Raster {
  cairo_surface_t* img = nullptr;  // owned by the caller; null when it could not be made
  int ox = 0, oy = 0;              // its top left within the area it was made in
  // Opaque (or, hollow, blank) throughout this part, x0, y0, x1, y1 past
  // the end, from the same origin as ox, oy; all 0 when nowhere worth
  // saying. Flat: that part is one colour (0xRRGGBB).
  int core[4] = {0, 0, 0, 0};
  bool hollow = false, flat = false;
  uint32_t colour = 0;
  size_t bytes() const;
};

// Makes the w x h picture of the recording rec under `place` (the
// drawing's units to the picture's pixels).
Raster rasterise(cairo_surface_t* rec, const rt::Matrix& place, int w, int h);

}  // namespace render
