#include "runtime/render/raster.h"

#include <algorithm>

#include "runtime/render/policy.h"

namespace render {

namespace {

using policy::kCoreMinSide;

// Whether every pixel of the rectangle (ends included) has that alpha,
// 255 or 0. Each row is folded whole, without a branch per pixel, so that
// the compiler runs it several pixels at a time: a backdrop at 4K is
// millions of them.
bool alphaIn(const unsigned char* d, int stride, int x0, int y0, int x1, int y1, uint32_t alpha) {
  for (int y = y0; y <= y1; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(d + size_t(y) * stride);
    uint32_t all = ~0u, any = 0;
    for (int x = x0; x <= x1; ++x) all &= row[x], any |= row[x];
    if (alpha == 255 ? (all >> 24) != 255 : (any >> 24) != 0) return false;
  }
  return true;
}

// Cuts a picture down to its inked pixels (overlays are mostly empty) and
// drops the alpha channel of a small one that is opaque throughout, so
// copying it is a plain copy rather than a blend. One opaque but for a soft rim of a
// pixel or two keeps its alpha and says where it is opaque (core: x0, y0,
// x1, y1 past the end, in the picture kept); one blank inside such a rim
// says where it is blank (hollow). An opaque part of one colour throughout
// is flat. Returns the picture to keep and where it starts inside the old
// one.
cairo_surface_t* trim(cairo_surface_t* img, int& cx, int& cy, int core[4], bool& hollow, bool& flat, uint32_t& colour) {
  int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
  int stride = cairo_image_surface_get_stride(img);
  const unsigned char* d = cairo_image_surface_get_data(img);
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(d + size_t(y) * stride);
    // From each end: a backdrop's or a frame's rows are inked at both.
    int first = 0, last = w - 1;
    while (first < w && !(row[first] >> 24)) ++first;
    if (first == w) continue;
    while (!(row[last] >> 24)) --last;
    x0 = std::min(x0, first), x1 = std::max(x1, last);
    y0 = std::min(y0, y), y1 = y;
  }
  if (x1 < 0) x0 = y0 = 0, x1 = y1 = 0;  // nothing inked: keep one pixel
  opaque = alphaIn(d, stride, x0, y0, x1, y1, 255);
  int nw = x1 - x0 + 1, nh = y1 - y0 + 1;
  cx = x0, cy = y0;
  core[0] = core[1] = core[2] = core[3] = 0;
  hollow = flat = false;
  if (opaque && nw >= kCoreMinSide && nh >= kCoreMinSide) core[2] = nw, core[3] = nh;
  if (!opaque && nw >= kCoreMinSide && nh >= kCoreMinSide)
    for (int rim = 1; rim <= 2 && core[2] == 0; ++rim)
      for (uint32_t alpha : {255u, 0u})
        if (alphaIn(d, stride, x0 + rim, y0 + rim, x1 - rim, y1 - rim, alpha)) {
          core[0] = rim, core[1] = rim, core[2] = nw - rim, core[3] = nh - rim;
          hollow = alpha == 0;
          break;
        }
  if (core[2] > 0 && core[0] > 0) {
    // A rim only where the edge is soft: a side inked to its last pixel (a
    // backdrop on whole pixels at the stage's left and top) is core, so
    // that the picture can say it covers the whole stage.
    const uint32_t alpha = hollow ? 0 : 255;
    int l = x0 + core[0], t = y0 + core[1], r = x0 + core[2] - 1, b = y0 + core[3] - 1;
    while (l > x0 && alphaIn(d, stride, l - 1, t, l - 1, b, alpha)) --l;
    while (r < x1 && alphaIn(d, stride, r + 1, t, r + 1, b, alpha)) ++r;
    while (t > y0 && alphaIn(d, stride, l, t - 1, r, t - 1, alpha)) --t;
    while (b < y1 && alphaIn(d, stride, l, b + 1, r, b + 1, alpha)) ++b;
    core[0] = l - x0, core[1] = t - y0, core[2] = r - x0 + 1, core[3] = b - y0 + 1;
  }
  if (!opaque && core[2] == 0 && nw >= kCoreMinSide && nh >= kCoreMinSide) {
    // A frame with a wide rim (the stage mask cut with a margin): the blank
    // rectangle its centre row and column reach.
    auto alphaAt = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(d + size_t(y) * stride)[x] >> 24; };
    const int mx = x0 + nw / 2, my = y0 + nh / 2;
    if (alphaAt(mx, my) == 0) {
      int l = mx, r = mx, t = my, b = my;
      while (l > x0 && alphaAt(l - 1, my) == 0) --l;
      while (r < x1 && alphaAt(r + 1, my) == 0) ++r;
      while (t > y0 && alphaAt(mx, t - 1) == 0) --t;
      while (b < y1 && alphaAt(mx, b + 1) == 0) ++b;
      if (r - l + 1 >= kCoreMinSide && b - t + 1 >= kCoreMinSide && alphaIn(d, stride, l, t, r, b, 0)) {
        core[0] = l - x0, core[1] = t - y0, core[2] = r - x0 + 1, core[3] = b - y0 + 1;
        hollow = true;
      }
    }
  }
  if (core[2] > 0 && !hollow) {
    const uint32_t first =
        reinterpret_cast<const uint32_t*>(d + size_t(y0 + core[1]) * stride)[x0 + core[0]] & 0xffffff;
    flat = true;
    for (int y = y0 + core[1]; y < y0 + core[3] && flat; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(d + size_t(y) * stride);
      for (int x = x0 + core[0]; x < x0 + core[2]; ++x)
        if ((row[x] & 0xffffff) != first) {
          flat = false;
          break;
        }
    }
    colour = first;
  }
  // Kept as it was made, its blank edge a rim round the core, when cutting
  // would save little: a backdrop loses a pixel of edge, for a copy of the
  // whole stage and as much memory again while it is made. So is one of one
  // colour, which is filled, not copied (a fade's first frame). An opaque
  // one too small to have a core is cut, so it is copied without a blend.
  const bool little = double(nw) * nh >= 0.95 * double(w) * h;
  if (flat || (little && (core[2] > 0 || !opaque))) {
    if (core[2] > 0) core[0] += x0, core[1] += y0, core[2] += x0, core[3] += y0;
    cx = cy = 0;
    return img;
  }
  cairo_surface_t* out = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, nw, nh);
  cairo_t* cr = cairo_create(out);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, img, -x0, -y0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  cairo_surface_destroy(img);
  return out;
}

}  // namespace

size_t Raster::bytes() const {
  return img ? size_t(cairo_image_surface_get_stride(img)) * size_t(cairo_image_surface_get_height(img)) : 0;
}

Raster rasterise(cairo_surface_t* rec, const rt::Matrix& place, int w, int h) {
  Raster out;
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(img);
    return out;
  }
  cairo_t* cr = cairo_create(img);
  cairo_matrix_t cm{place.a, place.b, place.c, place.d, place.tx, place.ty};
  cairo_set_matrix(cr, &cm);
  cairo_set_source_surface(cr, rec, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(img);
  out.img = trim(img, out.ox, out.oy, out.core, out.hollow, out.flat, out.colour);
  return out;
}

}  // namespace render
