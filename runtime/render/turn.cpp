#include "runtime/render/turn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render {

namespace {

constexpr uint32_t kLanes = 0x00ff00ff;  // two 8-bit channels in one word

// lanes * w / 256 on both lanes, rounded, w in 0..256.
inline uint32_t scale(uint32_t lanes, uint32_t w) { return ((lanes * w + 0x00800080) >> 8) & kLanes; }

#if !defined(__SSE2__)
// Without SSE2, a pair of channels at a time:

// Two 8-bit lanes mixed by w / 256, kept at 16 bits a lane.
inline uint32_t mix(uint32_t p0, uint32_t p1, uint32_t w) { return p0 * (256 - w) + p1 * w; }

// Two 16-bit lanes mixed by w / 256 and rounded back to 8 bits a lane: in
// 64 bits, as the products need 24.
inline uint32_t mixDown(uint32_t top, uint32_t bottom, uint32_t w) {
  const uint64_t t = (top & 0xffff) | (uint64_t(top >> 16) << 32);
  const uint64_t b = (bottom & 0xffff) | (uint64_t(bottom >> 16) << 32);
  const uint64_t r = t * (256 - w) + b * w + 0x0000800000008000ull;
  return uint32_t((r >> 16) & 0xff) | (uint32_t((r >> 48) & 0xff) << 16);
}
#endif

// lanes * f / 255 on both lanes, rounded, f in 0..255.
inline uint32_t times255(uint32_t lanes, uint32_t f) {
  uint32_t t = lanes * f + 0x00800080;
  return ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
}

// The four taps mixed by the fractions wx, wy (in 256ths), as two pairs
// of 8-bit lanes (blue and red; green and alpha).
inline void sample(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t wx, uint32_t wy, uint32_t& rb,
                   uint32_t& ag) {
#if defined(__SSE2__)
  // All four channels of a pair of taps at once, in 16-bit lanes; the
  // weights in 128ths (as pixman's) so that the products fit signed lanes.
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(uint64_t(p01) << 32 | p00)), zero);
  const __m128i bot = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(uint64_t(p11) << 32 | p10)), zero);
  const int16_t y7 = int16_t(wy >> 1), x7 = int16_t(wx >> 1);
  const __m128i v =
      _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(int16_t(128 - y7))), _mm_mullo_epi16(bot, _mm_set1_epi16(y7)));
  // Left and right tap of each channel side by side, then mixed across.
  const __m128i across = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
  __m128i c = _mm_madd_epi16(across, _mm_set1_epi32(int32_t(uint32_t(uint16_t(x7)) << 16 | uint16_t(128 - x7))));
  c = _mm_srli_epi32(_mm_add_epi32(c, _mm_set1_epi32(1 << 13)), 14);
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(c, c), zero);
  const uint32_t px = uint32_t(_mm_cvtsi128_si32(packed));
  rb = px & kLanes;
  ag = (px >> 8) & kLanes;
#else
  rb = mixDown(mix(p00 & kLanes, p01 & kLanes, wx), mix(p10 & kLanes, p11 & kLanes, wx), wy);
  ag =
      mixDown(mix((p00 >> 8) & kLanes, (p01 >> 8) & kLanes, wx), mix((p10 >> 8) & kLanes, (p11 >> 8) & kLanes, wx), wy);
#endif
}

// The range of pixels x in [lo, hi) where f0 + k x stays inside (a, b),
// widened by a pixel: the taps are checked anyway, this only skips pixels
// that cannot be touched.
void within(double f0, double k, double a, double b, int& lo, int& hi) {
  if (k == 0) {
    if (!(f0 > a && f0 < b)) hi = lo;
    return;
  }
  double x0 = (a - f0) / k, x1 = (b - f0) / k;
  if (x0 > x1) std::swap(x0, x1);
  if (!(x1 >= lo - 1.0 && x0 <= hi + 1.0)) {  // also catches NaN
    hi = lo;
    return;
  }
  // Clamped before the conversion: a nearly upright turn puts these far off.
  lo = std::max(lo, int(std::max(std::floor(x0), lo - 1.0)) - 1);
  hi = std::min(hi, int(std::min(std::ceil(x1), hi + 1.0)) + 2);
}

}  // namespace

bool turnedOver(cairo_surface_t* dst, int x0, int y0, int x1, int y1, cairo_surface_t* src, const rt::Matrix& m,
                double alpha, Workers* workers) {
  if (cairo_surface_get_type(dst) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  const cairo_format_t df = cairo_image_surface_get_format(dst), sf = cairo_image_surface_get_format(src);
  if ((df != CAIRO_FORMAT_ARGB32 && df != CAIRO_FORMAT_RGB24) ||
      (sf != CAIRO_FORMAT_ARGB32 && sf != CAIRO_FORMAT_RGB24))
    return false;
  if (!(alpha > 0)) return true;
  alpha = std::min(alpha, 1.0);
  // Device to the surface's own pixels (a layer starts where its box does).
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(dst, &ox, &oy);
  const rt::Matrix toPixels = rt::Matrix{1, 0, 0, 1, ox, oy} * m;
  const double det = toPixels.a * toPixels.d - toPixels.b * toPixels.c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-6) return false;
  const rt::Matrix inv = toPixels.inverse();
  for (double v : {inv.a, inv.b, inv.c, inv.d, inv.tx, inv.ty})
    if (!std::isfinite(v) || std::fabs(v) > 1e6) return false;

  const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
  const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
  // The picture's box on the surface, within the clip and the surface.
  const rt::Rect box = toPixels.map(rt::Rect::of(0, sw, 0, sh));
  int cx0 = std::max({0, int(std::floor(x0 + ox)), int(std::floor(box.xmin)) - 1});
  int cy0 = std::max({0, int(std::floor(y0 + oy)), int(std::floor(box.ymin)) - 1});
  int cx1 = std::min({dw, int(std::ceil(x1 + ox)), int(std::ceil(box.xmax)) + 1});
  int cy1 = std::min({dh, int(std::ceil(y1 + oy)), int(std::ceil(box.ymax)) + 1});
  if (cx1 <= cx0 || cy1 <= cy0) return true;

  cairo_surface_flush(dst);
  cairo_surface_flush(src);
  const unsigned char* sdata = cairo_image_surface_get_data(src);
  unsigned char* ddata = cairo_image_surface_get_data(dst);
  const int sstride = cairo_image_surface_get_stride(src), dstride = cairo_image_surface_get_stride(dst);
  if (!sdata || !ddata) return false;
  const uint32_t opaque = sf == CAIRO_FORMAT_RGB24 ? 0xff000000u : 0;
  const bool dstOpaque = df == CAIRO_FORMAT_RGB24;
  const uint32_t a256 = uint32_t(std::lround(alpha * 256));
  auto tap = [&](int i, int j) -> uint32_t {
    if (unsigned(i) >= unsigned(sw) || unsigned(j) >= unsigned(sh)) return 0;
    return reinterpret_cast<const uint32_t*>(sdata + size_t(j) * sstride)[i] | opaque;
  };
  constexpr double kOne = 65536;
  const int64_t du = std::llround(inv.a * kOne), dv = std::llround(inv.b * kOne);
  auto rows = [&](int ya, int yb) {
    for (int y = ya; y < yb; ++y) {
      // The sample point of pixel x, less half a pixel: the taps are the
      // source pixels either side of it.
      const double u0 = inv.c * (y + 0.5) + inv.tx - 0.5 + inv.a * 0.5;
      const double v0 = inv.d * (y + 0.5) + inv.ty - 0.5 + inv.b * 0.5;
      int lo = cx0, hi = cx1;
      within(u0, inv.a, -1, sw, lo, hi);
      within(v0, inv.b, -1, sh, lo, hi);
      if (hi <= lo) continue;
      int64_t u = std::llround((u0 + inv.a * lo) * kOne), v = std::llround((v0 + inv.b * lo) * kOne);
      uint32_t* row = reinterpret_cast<uint32_t*>(ddata + size_t(y) * dstride);
      for (int x = lo; x < hi; ++x, u += du, v += dv) {
        const int i = int(u >> 16), j = int(v >> 16);
        uint32_t p00, p01, p10, p11;
        if (unsigned(i) < unsigned(sw - 1) && unsigned(j) < unsigned(sh - 1)) {
          // Inside: both pairs of taps are side by side in their rows.
          const uint32_t* r0 = reinterpret_cast<const uint32_t*>(sdata + size_t(j) * sstride) + i;
          const uint32_t* r1 = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(r0) + sstride);
          p00 = r0[0] | opaque, p01 = r0[1] | opaque, p10 = r1[0] | opaque, p11 = r1[1] | opaque;
        } else {
          p00 = tap(i, j), p01 = tap(i + 1, j), p10 = tap(i, j + 1), p11 = tap(i + 1, j + 1);
        }
        if ((p00 | p01 | p10 | p11) == 0) continue;
        const uint32_t wx = uint32_t(u >> 8) & 0xff, wy = uint32_t(v >> 8) & 0xff;
        uint32_t s_rb, s_ag;
        sample(p00, p01, p10, p11, wx, wy, s_rb, s_ag);
        if (a256 < 256) s_rb = scale(s_rb, a256), s_ag = scale(s_ag, a256);
        const uint32_t sa = s_ag >> 16;
        if ((s_rb | s_ag) == 0) continue;
        const uint32_t d = row[x];
        const uint32_t d_rb = times255(d & kLanes, 255 - sa);
        const uint32_t d_ag = times255((d >> 8) & kLanes, 255 - sa);
        uint32_t out = (s_rb + d_rb) | ((s_ag + d_ag) << 8);
        if (dstOpaque) out |= 0xff000000u;
        row[x] = out;
      }
    }
  };
  // Rows are independent: a big one is shared out, each row computed as
  // it would be alone.
  const int parts = workers ? splitFor(*workers, cx1 - cx0, cy1 - cy0) : 1;
  if (parts > 1) {
    workers->run(parts, [&](int i) {
      rows(cy0 + int(int64_t(cy1 - cy0) * i / parts), cy0 + int(int64_t(cy1 - cy0) * (i + 1) / parts));
    });
  } else {
    rows(cy0, cy1);
  }
  cairo_surface_mark_dirty(dst);
  return true;
}

}  // namespace render
