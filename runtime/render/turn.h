// A picture turned (or scaled) while it is copied, bilinear filtered and
// blended over what is there. Pixman turns a picture through its general
// path, at 10 to 30 ns a pixel: a spinning carrier at full HD cost a
// millisecond a frame. This is the same sampling at a few ns a pixel.
#pragma once

#include <cairo.h>

#include "runtime/geometry.h"
#include "runtime/render/workers.h"

namespace render {

// Blends src (premultiplied ARGB32, or RGB24 taken as opaque), placed by m
// (its pixels to dst's device pixels), at alpha over dst, inside the device
// rectangle x0..x1, y0..y1 only. Samples as cairo does with a bilinear
// filter and no extend: at each pixel's centre, nothing outside the
// picture. False, with nothing drawn, when it cannot (a surface not an
// image of those formats, a matrix that flattens the picture): the caller
// then lets cairo do it. With workers, a big one is shared out by rows,
// with the same pixels.
bool turnedOver(cairo_surface_t* dst, int x0, int y0, int x1, int y1, cairo_surface_t* src, const rt::Matrix& m,
                double alpha, Workers* workers = nullptr);

}  // namespace render
