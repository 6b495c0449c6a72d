/*
 * Lays out and paints a list menu with cairo, and marks boxes on the stage with a ring or a bar.
 * Row geometry comes from one place, rowBox, which both the painting and the pointer lookup use,
 * so a click lands on the row that is seen there. Drawing works on the caller's cairo context and
 * puts its transform and clip back before returning. A viewport whose scale is not positive draws
 * nothing.
 */
#include "runtime/desktop/menus.h"

#include <algorithm>
#include <cmath>

#include "runtime/player.h"

namespace desktop {

namespace {

// Rows of a menu: a column 300 pixels wide centred on the stage, as many
// rows as fit, a little shorter when there are many.
constexpr double kWidth = 300;
double rowHeight(size_t n) { return n > 8 ? 20 : 30; }
// Centres the rows a little low, but never starts above 60, which leaves room for the title drawn
// 18 above them.
double top(size_t n) {
  const double h = rowHeight(n) * double(n);
  return std::max(60.0, (rt::Player::kStageH - h) / 2 + 10);
}

// Negative align starts the text at x, zero centres it there and positive ends it there; y is the
// baseline.
void text(cairo_t* cr, const std::string& s, double size, double x, double y, int align, double r, double g, double b) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, s.c_str(), &ext);
  const double left = align < 0 ? x : align == 0 ? x - ext.x_advance / 2 : x - ext.x_advance;
  cairo_set_source_rgb(cr, r, g, b);
  cairo_move_to(cr, left, y);
  cairo_show_text(cr, s.c_str());
}

// Saves cr and draws from here on in stage pixels over the whole window
// (until the caller restores it); false, and nothing saved, for an empty one.
bool inStage(cairo_t* cr, const Viewport& v) {
  // Returns before the save, so a caller that gets false must not restore.
  if (v.scale <= 0) return false;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  cairo_translate(cr, v.x, v.y);
  cairo_scale(cr, v.scale, v.scale);
  return true;
}

}  // namespace

rt::Rect Menu::rowBox(int i) const {
  const double h = rowHeight(rows.size()), x = (rt::Player::kStageW - kWidth) / 2, y = top(rows.size()) + i * h;
  return rt::Rect::of(x, x + kWidth, y, y + h);
}

// The right and bottom edges are exclusive, so a point on the border of two rows belongs to the
// lower one.
int Menu::rowAt(double x, double y) const {
  for (int i = 0; i < int(rows.size()); ++i) {
    rt::Rect b = rowBox(i);
    if (x >= b.xmin && x < b.xmax && y >= b.ymin && y < b.ymax) return i;
  }
  return -1;
}

void Menu::move(int step) {
  const int n = int(rows.size());
  // C++ keeps the sign of a remainder, hence the second n: with 5 rows, stepping -1 from row 0
  // gives -1, then 4.
  if (n > 0) focus = ((focus + step) % n + n) % n;
}

// Paints back to front: dimmed stage, panel, title, rows, hint and last the pointer, so nothing
// covers it.
void Menu::draw(cairo_t* cr, const Viewport& v) const {
  if (!inStage(cr, v)) return;
  // The stage dimmed behind.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_rectangle(cr, 0, 0, rt::Player::kStageW, rt::Player::kStageH);
  cairo_fill(cr);
  if (!rows.empty()) {
    // A panel under the rows, so they read over a busy stage.
    const rt::Rect a = rowBox(0), z = rowBox(int(rows.size()) - 1);
    cairo_set_source_rgba(cr, 0.04, 0.05, 0.1, 0.75);
    cairo_rectangle(cr, a.xmin - 8, a.ymin - 8, a.xmax - a.xmin + 16, z.ymax - a.ymin + 16);
    cairo_fill(cr);
  }
  const double h = rowHeight(rows.size()), size = h > 20 ? 17 : 13;
  text(cr, title, 30, rt::Player::kStageW / 2.0, top(rows.size()) - 18, 0, 0.95, 0.9, 0.72);
  for (int i = 0; i < int(rows.size()); ++i) {
    const rt::Rect b = rowBox(i);
    if (i == focus) {
      cairo_set_source_rgba(cr, 0.28, 0.55, 0.25, 0.9);
      cairo_rectangle(cr, b.xmin, b.ymin + 1, b.xmax - b.xmin, b.ymax - b.ymin - 2);
      cairo_fill(cr);
    }
    // Takes capitals as about 0.7 of the font size to centre them: in a row 30 high at size 17 the
    // baseline lies 20.95 below the top.
    const double base = b.ymin + (h + size * 0.7) / 2;
    const double shade = i == focus ? 1.0 : 0.85;
    // A row without a value is centred; otherwise the label and value sit at opposite edges.
    if (rows[size_t(i)].value.empty()) {
      text(cr, rows[size_t(i)].label, size, rt::Player::kStageW / 2.0, base, 0, shade, shade, shade * 0.85);
    } else {
      text(cr, rows[size_t(i)].label, size, b.xmin + 12, base, -1, shade, shade, shade * 0.85);
      text(cr, rows[size_t(i)].value, size, b.xmax - 12, base, 1, 1.0, 0.75, 0.3);
    }
  }
  if (!hint.empty()) {
    // With no rows this is the box of row -1, which ends where row 0 would begin, so the hint
    // still has a place.
    const rt::Rect last = rowBox(int(rows.size()) - 1);
    text(cr, hint, 12, rt::Player::kStageW / 2.0, last.ymax + 22, 0, 0.85, 0.85, 0.8);
  }
  if (pointerX >= 0 && pointerY >= 0 && pointerX <= rt::Player::kStageW && pointerY <= rt::Player::kStageH) {
    // A small arrow, its tip at the pointer.
    cairo_move_to(cr, pointerX, pointerY);
    cairo_rel_line_to(cr, 0, 16);
    cairo_rel_line_to(cr, 4.5, -4);
    cairo_rel_line_to(cr, 6.5, 0.5);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1.0, 0.62, 0.2);
    // Keeps the path so that the stroke below can outline the same arrow.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgb(cr, 0.1, 0.06, 0.02);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void drawChoiceMark(cairo_t* cr, const Viewport& v, const rt::Rect& box) {
  if (!inStage(cr, v)) return;
  cairo_set_source_rgb(cr, 1.0, 0.62, 0.2);
  // The bar is 3 high and begins 1 above the bottom edge, so 2 of it hang below the box.
  cairo_rectangle(cr, box.xmin + 4, box.ymax - 1, box.xmax - box.xmin - 8, 3);
  cairo_fill(cr);
  cairo_restore(cr);
}

void readingOrder(std::vector<rt::Rect>& boxes) {
  // Buttons whose tops lie within a few pixels stand on one row.
  constexpr double kRow = 12;
  std::stable_sort(boxes.begin(), boxes.end(), [](const rt::Rect& a, const rt::Rect& b) {
    if (std::fabs(a.ymin - b.ymin) > kRow) return a.ymin < b.ymin;
    return a.xmin < b.xmin;
  });
}

// Works in window pixels, scaling by hand, so the line can have a minimum width: at scale 0.5 it
// would be 1.25 wide and is drawn at 2.
void drawFocusRing(cairo_t* cr, const Viewport& v, const rt::Rect& box) {
  if (v.scale <= 0) return;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  const double pad = 3 * v.scale;
  const double x = v.x + box.xmin * v.scale - pad, y = v.y + box.ymin * v.scale - pad;
  const double w = (box.xmax - box.xmin) * v.scale + 2 * pad, h = (box.ymax - box.ymin) * v.scale + 2 * pad;
  cairo_set_line_width(cr, std::max(2.0, 2.5 * v.scale));
  cairo_set_source_rgba(cr, 0.05, 0.06, 0.12, 0.9);
  // The dark ring goes first and slightly further out, leaving an edge round the bright one that
  // shows up on light artwork.
  cairo_rectangle(cr, x - v.scale, y - v.scale, w + 2 * v.scale, h + 2 * v.scale);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 1.0, 0.78, 0.25);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace desktop
