#include "runtime/render/policy.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace render::policy {

namespace {

// Past this a translation is not rounded (llround of anything bigger, or
// not finite, is undefined): nothing that far off is seen.
constexpr double kFar = 1e12;

}  // namespace

double onGrid(double t, int phases) {
  if (!(std::fabs(t) < kFar)) return t;
  return double(std::llround(t * phases)) / phases;
}

double onLinearGrid(double v) {
  constexpr double kSteps = double(1 << 24);
  if (!(std::fabs(v) < 1e6)) return v;
  return std::round(v * kSteps) / kSteps;
}

int nextOf(const std::vector<rt::Matrix>& last, rt::Matrix (&next)[2], int phases) {
  if (last.size() < 2) return 0;
  auto linear = [](const rt::Matrix& m) { return rt::Matrix{m.a, m.b, m.c, m.d, 0, 0}; };
  auto same = [](const rt::Matrix& x, const rt::Matrix& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d;
  };
  auto invertible = [](const rt::Matrix& m) { return m.a * m.d - m.b * m.c != 0; };
  const rt::Matrix& m0 = last[0];
  const rt::Matrix& m1 = last[1];
  if (same(m0, m1) && m0.tx == m1.tx && m0.ty == m1.ty) return 0;
  const rt::Matrix l0 = linear(m0), l1 = linear(m1);
  if (!invertible(l1)) return 0;
  // The linear part: held when it held last frame; else changed by last
  // frame's change (l1^-1 l0, in the drawing's own terms, so that a turn
  // inside a scaled or mirrored parent stays one), and that change changed
  // as it did from the frame before when there is one that changed too.
  rt::Matrix l = l0;
  if (!same(l0, l1)) {
    const rt::Matrix d0 = l1.inverse() * l0;
    l = l0 * d0;
    if (last.size() >= 3 && !same(l1, linear(last[2])) && invertible(last[2])) {
      const rt::Matrix d1 = linear(last[2]).inverse() * l1;
      l = l * (d1.inverse() * d0);
    }
  }
  // The translation on along the line through the last two places, and
  // along the parabola or cubic through the last three or four.
  static constexpr double kAlong[3][4] = {{2, -1, 0, 0}, {3, -3, 1, 0}, {4, -6, 4, -1}};
  int n = 0;
  for (size_t points : {size_t(2), std::min<size_t>(last.size(), 4)}) {
    const double* w = kAlong[points - 2];
    double tx = 0, ty = 0;
    for (size_t i = 0; i < points; ++i) tx += w[i] * last[i].tx, ty += w[i] * last[i].ty;
    const rt::Matrix m{onLinearGrid(l.a), onLinearGrid(l.b),  onLinearGrid(l.c),
                       onLinearGrid(l.d), onGrid(tx, phases), onGrid(ty, phases)};
    bool sane = true;
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) sane = sane && std::fabs(v) < kFar;
    if (sane && !(n == 1 && m.tx == next[0].tx && m.ty == next[0].ty)) next[n++] = m;
  }
  return n;
}

rt::Matrix stageOnPixels(const rt::Matrix& base, double x, double y) {
  double ox, oy;
  base.apply(x, y, ox, oy);
  if (!(std::fabs(ox) < kFar && std::fabs(oy) < kFar)) return base;
  rt::Matrix out = base;
  out.tx += std::round(ox) - ox;
  out.ty += std::round(oy) - oy;
  return out;
}

bool extentOf(const rt::Rect& box, const rt::Matrix& m, const rt::Rect& clip, const Output& out, Extent& e) {
  if (box.empty || !(std::fabs(m.tx) < kFar && std::fabs(m.ty) < kFar)) return false;
  for (double v : {m.a, m.b, m.c, m.d})
    if (!std::isfinite(v)) return false;
  // Whole pixels, rounded down, and the phase above them.
  const int k = out.phases;
  const long long qx = std::llround(m.tx * k), qy = std::llround(m.ty * k);
  if (std::llabs(qx) > (1ll << 40) || std::llabs(qy) > (1ll << 40)) return false;
  auto down = [k](long long q) { return q >= 0 ? q / k : -((-q + k - 1) / k); };
  e.ix = down(qx), e.iy = down(qy);
  e.px = int(qx - e.ix * k), e.py = int(qy - e.iy * k);
  const rt::Rect r = rt::Matrix{m.a, m.b, m.c, m.d, double(e.px) / k, double(e.py) / k}.map(box);
  // One pixel round for the anti-aliased edge.
  double x0 = std::floor(r.xmin) - 1, y0 = std::floor(r.ymin) - 1;
  double x1 = std::ceil(r.xmax) + 1, y1 = std::ceil(r.ymax) + 1;
  if (!(x1 - x0 < 1e9 && y1 - y0 < 1e9)) return false;
  e.cut = false;
  if (!keptWhole((x1 - x0) * (y1 - y0), out.stagePixels)) {
    // Too big whole: only the clip, a pixel round, and a margin for a shake.
    if (clip.empty || !(std::fabs(double(e.ix)) < 1e9 && std::fabs(double(e.iy)) < 1e9)) return false;
    const double nx0 = std::max(x0, std::floor(clip.xmin - double(e.ix)) - 1);
    const double ny0 = std::max(y0, std::floor(clip.ymin - double(e.iy)) - 1);
    const double nx1 = std::min(x1, std::ceil(clip.xmax - double(e.ix)) + 1);
    const double ny1 = std::min(y1, std::ceil(clip.ymax - double(e.iy)) + 1);
    if (nx1 <= nx0 || ny1 <= ny0) return false;
    e.cut = true;
    e.need0x = int(nx0), e.need0y = int(ny0), e.need1x = int(nx1), e.need1y = int(ny1);
    const double margin = std::round(kCutMarginStage * out.stageScale);
    x0 = std::max(x0, nx0 - margin), y0 = std::max(y0, ny0 - margin);
    x1 = std::min(x1, nx1 + margin), y1 = std::min(y1, ny1 + margin);
    // Still too big: a clip far bigger than the stage.
    if (!keptWhole((x1 - x0) * (y1 - y0), out.stagePixels)) return false;
  }
  e.x0 = int(x0), e.y0 = int(y0), e.x1 = int(x1), e.y1 = int(y1);
  return true;
}

}  // namespace render::policy
