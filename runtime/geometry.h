// 2D affine maps and axis-aligned boxes in stage pixels (y downward).
#pragma once

#include <algorithm>
#include <cmath>

namespace rt {

struct Rect {
  // An empty box reads, field by field, as far away as the old players put
  // it, so scripts comparing against it see something harmless.
  static constexpr double kEmpty = 6710886.35;
  double xmin = kEmpty, xmax = kEmpty, ymin = kEmpty, ymax = kEmpty;
  bool empty = true;

  static Rect of(double x0, double x1, double y0, double y1) { return Rect{x0, x1, y0, y1, false}; }
  void add(double x, double y) {
    if (empty) {
      xmin = xmax = x;
      ymin = ymax = y;
      empty = false;
      return;
    }
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  void add(const Rect& r) {
    if (r.empty) return;
    add(r.xmin, r.ymin);
    add(r.xmax, r.ymax);
  }
  double width() const { return empty ? 0 : xmax - xmin; }
  double height() const { return empty ? 0 : ymax - ymin; }
  bool overlaps(const Rect& o) const {
    return !empty && !o.empty && xmin <= o.xmax && o.xmin <= xmax && ymin <= o.ymax && o.ymin <= ymax;
  }
  bool contains(double x, double y) const { return !empty && x >= xmin && x <= xmax && y >= ymin && y <= ymax; }
};

// x' = a x + c y + tx ; y' = b x + d y + ty
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Matrix fromTransform(double x, double y, double xscale, double yscale, double rotationDeg) {
    double r = rotationDeg * M_PI / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    double sx = xscale / 100.0, sy = yscale / 100.0;
    return Matrix{cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }
  // (this * o): apply o first, then this.
  Matrix operator*(const Matrix& o) const {
    return Matrix{a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                  b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  void apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
  }
  Matrix inverse() const {
    double det = a * d - b * c;
    if (det == 0) return Matrix{0, 0, 0, 0, 0, 0};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return Matrix{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  Rect map(const Rect& r) const {
    Rect out;
    if (r.empty) return out;
    if (b == 0 && c == 0) {  // no rotation: two corners say it all
      double x0 = a * r.xmin + tx, x1 = a * r.xmax + tx;
      double y0 = d * r.ymin + ty, y1 = d * r.ymax + ty;
      return Rect::of(std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1));
    }
    double x, y;
    apply(r.xmin, r.ymin, x, y);
    out.add(x, y);
    apply(r.xmax, r.ymin, x, y);
    out.add(x, y);
    apply(r.xmin, r.ymax, x, y);
    out.add(x, y);
    apply(r.xmax, r.ymax, x, y);
    out.add(x, y);
    return out;
  }
};

}  // namespace rt
