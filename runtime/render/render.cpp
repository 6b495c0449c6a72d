#include "runtime/render/render.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/render/art.h"
#include "runtime/render/bitmaps.h"
#include "runtime/render/policy.h"
#include "runtime/render/text.h"
#include "runtime/render/workers.h"

namespace render {

namespace {

// The device rectangle painting is clipped to, in whole pixels; false when
// the clip is not one such rectangle.
bool clipBox(cairo_t* cr, int& x0, int& y0, int& x1, int& y1) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_restore(cr);
  bool ok = list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1;
  if (ok) {
    const cairo_rectangle_t& r = list->rectangles[0];
    x0 = int(r.x), y0 = int(r.y), x1 = int(r.x + r.width), y1 = int(r.y + r.height);
    ok = x0 == r.x && y0 == r.y && x1 == r.x + r.width && y1 == r.y + r.height;
  }
  cairo_rectangle_list_destroy(list);
  return ok;
}

// A surface over the same pixels as img (an image), for one thread to read
// or write: cairo objects are safe to use from several threads only when
// each uses its own.
cairo_surface_t* aliasOf(cairo_surface_t* img, int firstRow, int rows) {
  const int stride = cairo_image_surface_get_stride(img);
  return cairo_image_surface_create_for_data(cairo_image_surface_get_data(img) + size_t(firstRow) * size_t(stride),
                                             cairo_image_surface_get_format(img), cairo_image_surface_get_width(img),
                                             rows, stride);
}

// Paints the device rectangle x0..x1, y0..y1 of cr's target in bands of
// rows shared out to the workers: paint(band) draws each band with a
// context of its own, its matrix the identity, clipped to its rows and to
// the rectangle and cr's clip. A band's pixels are those the whole would
// have. False, with nothing done, without helpers, for a small one or
// where it cannot (a target not an image, a clip not one rectangle): the
// caller paints it.
template <class F>
bool banded(cairo_t* cr, Workers* helpers, double x0, double y0, double x1, double y1, F paint) {
  if (!helpers) return false;
  Workers& workers = *helpers;
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  int cx0, cy0, cx1, cy1;
  if (!clipBox(cr, cx0, cy0, cx1, cy1)) return false;
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  if (ox != std::floor(ox) || oy != std::floor(oy)) return false;
  // Within the clip and the surface's rows, in device pixels.
  const int top = int(-oy), bottom = top + cairo_image_surface_get_height(target);
  const int bx0 = std::max(cx0, int(std::floor(std::max(x0, -1e9)))),
            bx1 = std::min(cx1, int(std::ceil(std::min(x1, 1e9))));
  const int by0 = std::max({cy0, top, int(std::floor(std::max(y0, -1e9)))});
  const int by1 = std::min({cy1, bottom, int(std::ceil(std::min(y1, 1e9)))});
  if (bx1 <= bx0 || by1 <= by0) return true;
  const int parts = splitFor(workers, bx1 - bx0, by1 - by0);
  if (parts <= 1) return false;
  cairo_surface_flush(target);
  workers.run(parts, [&](int i) {
    const int ya = by0 + int(int64_t(by1 - by0) * i / parts), yb = by0 + int(int64_t(by1 - by0) * (i + 1) / parts);
    cairo_surface_t* band = aliasOf(target, ya - top, yb - ya);
    cairo_surface_set_device_offset(band, ox, -ya);
    cairo_t* bcr = cairo_create(band);
    cairo_rectangle(bcr, bx0, ya, bx1 - bx0, yb - ya);
    cairo_clip(bcr);
    paint(bcr);
    cairo_destroy(bcr);
    cairo_surface_finish(band);
    cairo_surface_destroy(band);
  });
  cairo_surface_mark_dirty(target);
  return true;
}

rt::Matrix fromCairo(const cairo_matrix_t& m) { return rt::Matrix{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }
cairo_matrix_t toCairo(const rt::Matrix& m) { return cairo_matrix_t{m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// Paints in 0xRRGGBB at alpha.
void setColour(cairo_t* cr, uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha);
}

// One thing the display list asked for this frame, in device pixels. A
// group's children follow it up to `end`.
struct Node {
  enum Kind : uint8_t { Group, Drawing, Text } kind;
  int32_t tint = -1;
  int end = 0;
  double alpha = 1;
  double flashScale = 1;  // a softened flash's share of its own alpha
  const Art* art = nullptr;
  const rt::Symbol* sym = nullptr;
  const Laid* laid = nullptr;
  rt::Matrix m;        // on the policy's grid, for a pictured drawing
  rt::Matrix raw;      // as the display list gave it
  bool later = false;  // told to come later than the next frame
  rt::Rect box;        // device box of everything it inks; empty when nothing
};

}  // namespace

struct Renderer::Impl : rt::DrawSink {
  std::map<std::string, Art> arts;  // by art name: symbols may share a file
  std::unordered_map<const rt::Symbol*, const Art*> bySym;
  // Files parse on a pool of threads; a drawing wanted before its turn is
  // parsed at once by the thread that draws it, so the first picture waits
  // only for its own drawings.
  struct Slot {
    std::string path;
    Art* art = nullptr;
    std::atomic<int> state{0};  // 0 waiting, 1 parsing, 2 done
    std::string err;
  };
  std::deque<Slot> slots;
  std::unordered_map<const Art*, Slot*> slotOf;
  std::vector<std::thread> pool;
  std::atomic<size_t> nextSlot{0};

  ~Impl() override { joinPool(); }
  void joinPool() {
    for (auto& t : pool) t.join();
    pool.clear();
  }
  // Parses s unless another thread has taken it.
  void parse(Slot& s) {
    int waiting = 0;
    if (!s.state.compare_exchange_strong(waiting, 1)) return;
    s.art->load(s.path, s.err);
    s.state.store(2, std::memory_order_release);
  }
  // The art is parsed when this returns; false when it is broken.
  bool ready(const Art* a) {
    auto it = slotOf.find(a);
    if (it == slotOf.end()) return true;
    Slot& s = *it->second;
    if (s.state.load(std::memory_order_acquire) != 2) {
      parse(s);
      while (s.state.load(std::memory_order_acquire) != 2) std::this_thread::yield();
    }
    return s.err.empty();
  }
  TextCache text;
  // Big copies and blends are shared out by rows once a frame has taken
  // shareAfterMs (kShareAfterMs), never in exact mode.
  Workers workers{int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) - 1};
  double shareAfterMs = kShareAfterMs;
  std::chrono::steady_clock::time_point frameStart;
  Workers* helpers() {
    if (exact) return nullptr;
    const double spent =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count();
    return spent >= shareAfterMs ? &workers : nullptr;
  }
  std::vector<const rt::Symbol*> fields;  // text fields whose fonts are still to find
  Bitmaps bitmaps;

  // Per frame.
  std::vector<Node> nodes;
  std::vector<Node> ahead;  // what the next frame adds, while preparing it
  std::vector<std::pair<const rt::Symbol*, std::string>> aheadTexts;
  bool rehearsing = false;
  // The nodes before this one, but those holding it, are hidden this frame.
  int hiddenBelow = 0;
  size_t vectorsDrawn = 0;  // drawings painted from their vectors
  std::vector<int> open;
  rt::Matrix base;
  rt::Rect clip;
  int q = 2;
  uint64_t frame = 0;
  // The main timeline's frame (the screen), told to the pictures as it
  // changes.
  int screen = 0;
  Style style;
  bool exact = false;
  // Reduced flashing counts in game frames, so a picture drawn twice in one
  // frame (a redraw while paused, a screenshot) is still one frame.
  uint64_t gameFrame = 0;
  struct Flash {
    bool seen = false, started = false, hidden = false;
    uint64_t lastSeen = 0, lastStart = 0;
  };
  std::unordered_map<const rt::Symbol*, Flash> flashes;

  // False when a flash drawing must not be shown this frame; else the
  // factor that brings it down to the cap.
  bool softenFlash(const rt::Symbol& drawing, double& scale) {
    double shown = 1;
    for (int g : open) shown *= nodes[g].alpha;
    if (shown <= 0) return true;
    Flash& f = flashes[&drawing];
    if (!f.seen || f.lastSeen != gameFrame) {
      bool continues = f.seen && f.lastSeen + 1 == gameFrame;
      if (!continues) {
        f.hidden = f.started && gameFrame - f.lastStart < uint64_t(rt::Player::kFps / kFlashesPerSecond);
        if (!f.hidden) {
          f.started = true;
          f.lastStart = gameFrame;
        }
      }
      f.seen = true;
      f.lastSeen = gameFrame;
    }
    if (f.hidden) return false;
    scale = shown > kFlashAlpha ? kFlashAlpha / shown : 1;
    return true;
  }

  // --- collecting -------------------------------------------------------------
  bool beginGroup(double alpha, bool blinks) override {
    if (blinks && style.reducedFlashing) alpha = std::max(alpha, kBlinkFloor);
    if (alpha <= 0) return false;
    Node n;
    n.kind = Node::Group;
    n.alpha = alpha;
    open.push_back(int(nodes.size()));
    nodes.push_back(n);
    return true;
  }
  void endGroup() override {
    if (open.empty()) return;
    int g = open.back();
    open.pop_back();
    nodes[g].end = int(nodes.size());
    if (!open.empty()) nodes[open.back()].box.add(nodes[g].box);
  }
  void leaf(Node&& n) {
    if (!open.empty()) nodes[open.back()].box.add(n.box);
    nodes.push_back(std::move(n));
  }
  void drawArt(const rt::Symbol& drawing, const rt::Matrix& m, int32_t tint) override {
    auto it = bySym.find(&drawing);
    if (it == bySym.end()) return;  // art-less fixture or a symbol made after load
    if (!ready(it->second)) return;
    Node n;
    if (drawing.flash && style.reducedFlashing && !rehearsing && !softenFlash(drawing, n.flashScale)) return;
    n.kind = Node::Drawing;
    n.art = it->second;
    n.sym = &drawing;
    n.tint = tint;
    n.m = base * m;
    n.raw = n.m;
    if (!n.art->solid.is()) {
      n.m.a = policy::onLinearGrid(n.m.a), n.m.b = policy::onLinearGrid(n.m.b);
      n.m.c = policy::onLinearGrid(n.m.c), n.m.d = policy::onLinearGrid(n.m.d);
      const int phases = bitmaps.output().phases;
      n.m.tx = policy::onGrid(n.m.tx, phases), n.m.ty = policy::onGrid(n.m.ty, phases);
    }
    n.box = n.m.map(n.art->box);
    if (!n.box.empty) {
      // Edge pixels of anti-aliased shapes and strokes past the viewBox.
      n.box.xmin -= 1, n.box.ymin -= 1, n.box.xmax += 1, n.box.ymax += 1;
    }
    leaf(std::move(n));
  }
  void drawText(const rt::Symbol& field, const std::string& t, const rt::Matrix& m) override {
    if (t.empty()) return;
    if (rehearsing) {  // laid out within the budget
      aheadTexts.emplace_back(&field, t);
      return;
    }
    Node n;
    n.kind = Node::Text;
    n.sym = &field;
    n.laid = &text.get(field, t, q, frame);
    n.m = base * m;
    n.box = n.m.map(n.laid->ink);
    if (!n.box.empty) n.box.xmin -= 2, n.box.ymin -= 2, n.box.xmax += 2, n.box.ymax += 2;
    leaf(std::move(n));
  }

  // --- painting ---------------------------------------------------------------
  bool shown(const Node& n) const { return n.box.overlaps(clip); }
  // The recording a drawing is drawn from at this frame's quality.
  cairo_surface_t* recOf(const Node& n) const { return q == 0 ? n.art->crisp : n.art->smooth; }
  // The whole output pixels of n's box within the clip.
  rt::Rect pixelsShown(const Node& n) const {
    return rt::Rect::of(std::floor(std::max(n.box.xmin, clip.xmin)), std::ceil(std::min(n.box.xmax, clip.xmax)),
                        std::floor(std::max(n.box.ymin, clip.ymin)), std::ceil(std::min(n.box.ymax, clip.ymax)));
  }
  bool hidden(int i) const { return i < hiddenBelow && !(nodes[i].kind == Node::Group && nodes[i].end > hiddenBelow); }

  // Whether the device rectangle holds the whole clip.
  bool holdsClip(double x0, double y0, double x1, double y1) const {
    return x0 <= clip.xmin && y0 <= clip.ymin && x1 >= clip.xmax && y1 >= clip.ymax;
  }
  // The alpha the groups holding node i give it.
  double heldAlpha(int i) const {
    double a = 1;
    for (int j = 0; j < i;) {
      const bool holds = nodes[j].kind == Node::Group && nodes[j].end > i;
      if (holds) a *= nodes[j].alpha;
      j = holds ? j + 1 : next(j);
    }
    return a;
  }

  // The topmost drawing that covers the whole clip with an opaque picture
  // (a fade at its end, the intro's black cover) hides all before it but
  // the groups holding it: they are not painted, nor pictured. A solid's
  // rectangle says so; another's picture is made to know, and one growing
  // or turned is not looked at.
  int coverIndex() {
    for (int i = int(nodes.size()) - 1; i > 0; --i)
      if (covers(i)) return i;
    return 0;
  }
  // Whether node i is such a cover, by its kept picture.
  bool covers(int i) {
    const Node& n = nodes[size_t(i)];
    if (n.kind != Node::Drawing || !holdsClip(n.box.xmin, n.box.ymin, n.box.xmax, n.box.ymax) ||
        !policy::mayCover(n.m.b == 0 && n.m.c == 0, n.tint >= 0, n.flashScale < 1, heldAlpha(i)))
      return false;
    if (n.art->solid.is()) {
      for (const Solid::Fill& f : n.art->solid.fills) {
        if (f.rings.size() != 1 || f.alpha < 1) continue;
        const rt::Rect r = n.m.map(f.rings[0].r);
        if (holdsClip(r.xmin, r.ymin, r.xmax, r.ymax)) return true;
      }
      return false;
    }
    cairo_surface_t* rec = recOf(n);
    if (bitmaps.resizing(rec, n.m, frame)) return false;
    const Picture pic = pictureFor(n, false);
    return pic.img && pic.hasCore() && !pic.hollow && holdsClip(pic.coreX0, pic.coreY0, pic.coreX1, pic.coreY1);
  }
  int next(int i) const { return nodes[i].kind == Node::Group ? nodes[i].end : i + 1; }

  // A solid is filled as its rectangles, as the vectors would fill them:
  // one over much of a big output by bands.
  void paintSolid(cairo_t* cr, const Node& n, double alpha) {
    // Only rectangles without holes: one with a hole (the frame round the
    // stage) may ink next to nothing of a big box.
    const bool plain = std::all_of(n.art->solid.fills.begin(), n.art->solid.fills.end(),
                                   [](const Solid::Fill& f) { return f.rings.size() == 1; });
    if (plain && banded(cr, helpers(), n.box.xmin, n.box.ymin, n.box.xmax, n.box.ymax,
                        [&](cairo_t* band) { fillSolid(band, n, alpha); }))
      return;
    fillSolid(cr, n, alpha);
  }
  void fillSolid(cairo_t* cr, const Node& n, double alpha) {
    // Shapes that meet or overlap show through each other under alpha
    // unless they are laid on a layer of their own first, as a picture is.
    if (n.art->solid.fills.size() > 1 && alpha < 1) return layer(cr, n, alpha, [&] { fillSolid(cr, n, 1); });
    cairo_save(cr);
    cairo_matrix_t cm = toCairo(n.m);
    cairo_set_matrix(cr, &cm);
    // The smooth recording keeps the anti-aliasing librsvg chose, whatever
    // the quality; the crisp one has none.
    cairo_set_antialias(cr, q == 0 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    for (const Solid::Fill& f : n.art->solid.fills) {
      cairo_new_path(cr);
      for (const Solid::Ring& ring : f.rings) {
        const rt::Rect& r = ring.r;
        cairo_move_to(cr, r.xmin, r.ymin);
        if (ring.clockwise) {
          cairo_line_to(cr, r.xmax, r.ymin);
          cairo_line_to(cr, r.xmax, r.ymax);
          cairo_line_to(cr, r.xmin, r.ymax);
        } else {
          cairo_line_to(cr, r.xmin, r.ymax);
          cairo_line_to(cr, r.xmax, r.ymax);
          cairo_line_to(cr, r.xmax, r.ymin);
        }
        cairo_close_path(cr);
      }
      cairo_set_fill_rule(cr, f.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      setColour(cr, n.tint >= 0 ? uint32_t(n.tint) : f.colour, alpha * f.alpha);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }

  // Exact: the drawing's vectors, under its own matrix, in bands of rows
  // when cairo's layer for it would be big (policy::layerBands). (A
  // solid's are its rectangles, filled above.)
  void paintVectors(cairo_t* cr, const Node& n, double alpha) {
    ++vectorsDrawn;
    const rt::Rect px = pixelsShown(n);
    const double x0 = px.xmin, y0 = px.ymin, x1 = px.xmax, y1 = px.ymax;
    const int bands = x1 > x0 && y1 > y0 ? policy::layerBands(size_t(x1 - x0) * size_t(y1 - y0)) : 1;
    if (bands <= 1) return paintVectorsAll(cr, n, alpha);
    for (int i = 0; i < bands; ++i) {
      const double ya = y0 + std::floor((y1 - y0) * i / bands), yb = y0 + std::floor((y1 - y0) * (i + 1) / bands);
      cairo_save(cr);
      cairo_identity_matrix(cr);
      cairo_rectangle(cr, x0, ya, x1 - x0, yb - ya);
      cairo_clip(cr);
      paintVectorsAll(cr, n, alpha);
      cairo_restore(cr);
    }
  }
  void paintVectorsAll(cairo_t* cr, const Node& n, double alpha) {
    cairo_surface_t* rec = recOf(n);
    cairo_matrix_t cm = toCairo(n.m);
    cairo_set_matrix(cr, &cm);
    if (n.tint >= 0) {
      setColour(cr, uint32_t(n.tint), alpha);
      cairo_mask_surface(cr, rec, 0, 0);
      return;
    }
    cairo_set_source_surface(cr, rec, 0, 0);
    cairo_paint_with_alpha(cr, alpha);
  }

  void paintArt(cairo_t* cr, const Node& n, double alpha) {
    alpha *= n.flashScale;
    if (n.art->solid.is()) return paintSolid(cr, n, alpha);
    if (exact) return paintVectors(cr, n, alpha);
    cairo_surface_t* rec = recOf(n);
    // How its picture is asked for is the policy's (askFor); without one
    // kept at its exact key it is drawn from its vectors.
    const bool upright = n.m.b == 0 && n.m.c == 0;
    const bool resizing = upright && bitmaps.resizing(rec, n.m, frame);
    const bool spare = q != 0 && bitmaps.spareTime(frame);
    bitmaps.drawn(rec, n.art->box, n.raw, frame);
    const Picture pic = bitmaps.get(rec, n.art->box, n.m, clip, frame, policy::askFor(upright, resizing, spare));
    if (!pic.img) return paintVectors(cr, n, alpha);
    cairo_identity_matrix(cr);
    if (n.tint >= 0) {
      // A tint is a silhouette: the drawing's coverage in one colour.
      setColour(cr, uint32_t(n.tint), alpha);
      cairo_mask_surface(cr, pic.img, pic.x, pic.y);
      return;
    }
    // A frame whose blank inside holds the whole clip shows nothing.
    if (pic.hollow && pic.hasCore() && holdsClip(pic.coreX0, pic.coreY0, pic.coreX1, pic.coreY1)) return;
    const double w = cairo_image_surface_get_width(pic.img), h = cairo_image_surface_get_height(pic.img);
    cairo_surface_flush(pic.img);
    // A hollow one is only its rim: too little to share out.
    if (!pic.hollow && banded(cr, helpers(), pic.x, pic.y, pic.x + w, pic.y + h, [&](cairo_t* band) {
          cairo_surface_t* own = aliasOf(pic.img, 0, int(h));
          cairo_set_source_surface(band, own, pic.x, pic.y);
          copyPicture(band, pic, alpha);
          cairo_surface_destroy(own);
        }))
      return;
    cairo_set_source_surface(cr, pic.img, pic.x, pic.y);
    copyPicture(cr, pic, alpha);
  }

  // Copies an upright picture, cr's source, at its place.
  static void copyPicture(cairo_t* cr, const Picture& pic, double alpha) {
    if (pic.hasCore() && (alpha >= 1 || pic.hollow || pic.flat)) {
      // Where the picture is opaque, what is under it does not show: a
      // copy there (a fill where it is one colour), a blend only on its
      // rim. Where it is blank, nothing.
      int w = cairo_image_surface_get_width(pic.img), h = cairo_image_surface_get_height(pic.img);
      int cw = pic.coreX1 - pic.coreX0, ch = pic.coreY1 - pic.coreY0;
      if (pic.flat) {
        cairo_save(cr);
        setColour(cr, pic.colour, alpha);
        cairo_rectangle(cr, pic.coreX0, pic.coreY0, cw, ch);
        cairo_fill(cr);
        cairo_restore(cr);
      } else if (!pic.hollow) {
        cairo_save(cr);
        cairo_rectangle(cr, pic.coreX0, pic.coreY0, cw, ch);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
      }
      if (cw == w && ch == h) return;  // no rim
      cairo_save(cr);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_rectangle(cr, pic.x, pic.y, w, h);
      cairo_rectangle(cr, pic.coreX0, pic.coreY0, cw, ch);
      cairo_clip(cr);
      if (alpha < 1)
        cairo_paint_with_alpha(cr, alpha);
      else
        cairo_paint(cr);
      cairo_restore(cr);
    } else if (alpha < 1) {
      cairo_paint_with_alpha(cr, alpha);
    } else {
      cairo_paint(cr);
    }
  }

  // Whether n is a drawing painted from pictures: a solid is filled.
  static bool pictured(const Node& n) { return n.kind == Node::Drawing && !n.art->solid.is(); }

  // The picture paintArt would copy n from, when it would copy one: made
  // now unless `make` is false; null when n is drawn as vectors.
  Picture pictureFor(const Node& n, bool make) {
    cairo_surface_t* rec = recOf(n);
    return bitmaps.get(rec, n.art->box, n.m, clip, frame, make ? Bitmaps::Make::First : Bitmaps::Make::Never);
  }

  bool prepare(rt::Player& player, double budgetMs) {
    if (frame == 0 || exact) return false;  // nothing drawn yet: no size to picture at
    const auto t0 = std::chrono::steady_clock::now();
    bitmaps.giveSpareTime(frame);
    std::swap(nodes, ahead);
    nodes.clear();
    open.clear();
    aheadTexts.clear();
    rehearsing = true;
    for (const rt::Upcoming& u : player.upcoming()) {
      if (u.symbol->kind == rt::SymbolKind::Text) {
        drawText(*u.symbol, u.symbol->text, u.matrix);
        continue;
      }
      // Pictured at its exact place, whether it comes or stays at a new size.
      drawArt(*u.symbol, u.matrix, -1);
      if (u.foreseen && !nodes.empty() && nodes.back().sym == u.symbol) nodes.back().later = true;
    }
    rehearsing = false;
    open.clear();
    std::swap(nodes, ahead);
    // Each pass keeps what is made from being forgotten before it is used;
    // the first missing is made whatever the budget, the rest while it lasts.
    // One the memory budget turns away is not made, and took no time.
    const uint64_t madeBefore = bitmaps.made();
    bool left = false, textMade = false;
    auto afford = [&] {
      const double spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (!policy::affords(textMade || bitmaps.made() != madeBefore, spent, budgetMs)) return left = true, false;
      return true;
    };
    // What this frame did not paint for being hidden comes first: a cover
    // lifting shows it next (the intro's sky under its black).
    for (int i = 0; i < hiddenBelow; ++i)
      if (hidden(i) && pictured(nodes[i]) && shown(nodes[i]) && !pictureFor(nodes[i], false).img && afford())
        pictureFor(nodes[i], true);
    std::vector<const void*> told;  // their next places are known, not guessed
    bitmaps.onTrial([&] {
      for (const Node& n : ahead) {
        if (!pictured(n) || !shown(n)) continue;
        cairo_surface_t* rec = recOf(n);
        told.push_back(rec);
        if (!pictureFor(n, false).img && afford()) pictureFor(n, true);
        // Told where a drawing stands now, it may yet move as that one does;
        // not when it comes later than the next frame: that one will have
        // moved on by then.
        if (!n.later) bitmaps.makeFollowing(rec, n.art->box, n.raw, frame, clip, afford);
      }
    });
    for (auto& [field, t] : aheadTexts)
      if (!text.has(*field, t, q, frame) && afford()) text.get(*field, t, q, frame), textMade = true;
    // Then what this frame drew from its vectors for want of time (sure to
    // be drawn again, and what made ahead finds no room for), and where
    // what moves will be next.
    bitmaps.makeWanted(frame, afford);
    bitmaps.makeNext(frame, clip, told, afford);
    bitmaps.sweep(frame);
    return left;
  }

  // Paints what `inside` draws into a layer only as big as the node's box
  // (within the clip), then composites the layer at the given alpha.
  template <class F>
  void layer(cairo_t* cr, const Node& n, double alpha, F inside) {
    const rt::Rect px = pixelsShown(n);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, px.xmin, px.ymin, px.xmax - px.xmin, px.ymax - px.ymin);
    cairo_clip(cr);
    cairo_push_group(cr);
    inside();
    cairo_pop_group_to_source(cr);
    cairo_identity_matrix(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
  }

  void paintGroup(cairo_t* cr, int g, double alpha) {
    layer(cr, nodes[g], alpha, [&] { paintRange(cr, g + 1, nodes[g].end, 1); });
  }

  void paintRange(cairo_t* cr, int i, int end, double alpha) {
    while (i < end) {
      const Node& n = nodes[i];
      if (!shown(n) || hidden(i)) {
        i = next(i);
        continue;
      }
      switch (n.kind) {
        case Node::Drawing: paintArt(cr, n, alpha); break;
        case Node::Text:
          if (alpha < 1) {
            paintGroup1(cr, i, alpha);
          } else {
            cairo_matrix_t cm = toCairo(n.m);
            cairo_set_matrix(cr, &cm);
            text.show(cr, *n.sym, *n.laid, 1);
          }
          break;
        case Node::Group: {
          double a = alpha * n.alpha;
          // A group holding one thing needs no layer of its own: a drawing
          // painted with alpha is composited as a whole, and nested groups
          // multiply their alphas.
          int only = -1, count = 0;
          for (int j = i + 1; j < n.end && count < 2; j = next(j))
            if (shown(nodes[j])) only = j, ++count;
          if (count == 1 && nodes[only].kind != Node::Text)
            paintRange(cr, only, next(only), a);
          else if (count > 0)
            paintGroup(cr, i, a);
          break;
        }
      }
      i = next(i);
    }
  }

  // A single text under alpha: glyphs that touch (joined Persian letters)
  // must not show their overlap, so it gets a layer too.
  void paintGroup1(cairo_t* cr, int i, double alpha) {
    const Node& n = nodes[i];
    layer(cr, n, alpha, [&] {
      cairo_matrix_t cm = toCairo(n.m);
      cairo_set_matrix(cr, &cm);
      text.show(cr, *n.sym, *n.laid, 1);
    });
  }

  void draw(rt::Player& player, cairo_t* cr, bool blackUnder) {
    frameStart = std::chrono::steady_clock::now();
    ++frame;
    if (exact)
      text.clear();
    else
      text.sweep(frame);
    if (const int now = player.root().currentFrame(); now != screen) {
      screen = now;
      bitmaps.onScreen(frame);
    }
    // Forgetting (freeing big pictures costs the system milliseconds) waits
    // for spare time when there is some.
    if (!bitmaps.spareTime(frame)) bitmaps.sweep(frame);
    q = style.quality >= 0 ? std::min(style.quality, 2) : qualityLevel(player.quality());
    gameFrame = player.framesDone();
    cairo_save(cr);
    cairo_matrix_t cm;
    cairo_get_matrix(cr, &cm);
    base = fromCairo(cm);
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    clip = base.map(rt::Rect::of(cx0, cx1, cy0, cy1));
    base = policy::stageOnPixels(base, player.root().x(), player.root().y());
    bitmaps.setStage(clip.xmax - clip.xmin, clip.ymax - clip.ymin);
    cairo_set_antialias(cr, q == 0 ? CAIRO_ANTIALIAS_NONE : q == 1 ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_GOOD);
    nodes.clear();
    open.clear();
    vectorsDrawn = 0;
    player.draw(*this);
    while (!open.empty()) endGroup();  // a sink left unbalanced still paints
    hiddenBelow = exact ? 0 : coverIndex();
    // What a cover hides goes on moving under it: noted as if drawn, so
    // that where it will be is still foreseen when a flash lifts.
    for (int i = 0; i < hiddenBelow; ++i)
      if (hidden(i) && pictured(nodes[i]) && shown(nodes[i]))
        bitmaps.drawn(recOf(nodes[i]), nodes[i].art->box, nodes[i].raw, frame);
    // A drawing that covers the whole stage leaves nothing of what is under
    // (the first, a backdrop, as well as one that hides others).
    auto black = [](cairo_t* c) {
      cairo_set_source_rgb(c, 0, 0, 0);
      cairo_paint(c);
    };
    if (blackUnder && hiddenBelow == 0 && (exact || nodes.empty() || !covers(0)) &&
        !banded(cr, helpers(), clip.xmin, clip.ymin, clip.xmax, clip.ymax, black))
      black(cr);
    paintRange(cr, 0, int(nodes.size()), 1);
    cairo_restore(cr);
    // The other fonts are found once the first picture is up, so that it
    // does not wait for them.
    if (!fields.empty()) {
      text.warm(fields);
      fields.clear();
    }
  }
};

void mapBigBlocksApart() { ::mallopt(M_MMAP_THRESHOLD, 128 << 10); }

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::load(const rt::Library& lib, const std::string& artDir, std::string& err) {
  startLoading(lib, artDir);
  return finishLoading(err);
}

void Renderer::startLoading(const rt::Library& lib, const std::string& artDir) {
  Impl& m = *impl_;
  m.joinPool();
  m.bitmaps.clear();  // its pictures name the recordings about to go
  m.slotOf.clear();
  m.slots.clear();
  m.arts.clear();
  m.bySym.clear();
  // One entry per file (symbols may share one), in name order.
  for (auto& [name, sym] : lib.symbols()) {
    if (sym->kind != rt::SymbolKind::Drawing || sym->art.empty()) continue;
    auto [it, fresh] = m.arts.try_emplace(sym->art);
    m.bySym[sym.get()] = &it->second;
  }
  m.fields.clear();
  for (auto& [name, sym] : lib.symbols())
    if (sym->kind == rt::SymbolKind::Text) m.fields.push_back(sym.get());
  for (auto& [name, art] : m.arts) {
    Impl::Slot& s = m.slots.emplace_back();
    s.path = artDir + "/" + name + ".svg";
    s.art = &art;
    m.slotOf[&art] = &s;
  }
  m.nextSlot = 0;
  auto worker = [&m] {
    for (size_t i; (i = m.nextSlot.fetch_add(1)) < m.slots.size();) m.parse(m.slots[i]);
  };
  size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
  threads = std::min(threads, std::max<size_t>(1, m.slots.size() / 8));
  for (size_t t = 0; t < threads; ++t) m.pool.emplace_back(worker);
}

bool Renderer::finishLoading(std::string& err) {
  Impl& m = *impl_;
  m.joinPool();
  // The first broken file in name order is the one reported, whatever
  // thread met it first.
  for (auto& s : m.slots)
    if (!s.err.empty()) {
      err = s.err;
      return false;
    }
  return true;
}

void Renderer::draw(rt::Player& player, cairo_t* cr, double /*pixelScale*/, Under under) {
  impl_->draw(player, cr, under == Under::Black);
}

void Renderer::setStyle(const Style& style) { impl_->style = style; }
void Renderer::setExact(bool exact) {
  impl_->exact = exact;
  impl_->bitmaps.clear();
}

bool Renderer::prepare(rt::Player& player, double budgetMs) { return impl_->prepare(player, budgetMs); }
void Renderer::setHelpers(int helpers, double afterMs) {
  impl_->workers.setHelpers(helpers);
  impl_->shareAfterMs = afterMs;
}
void Renderer::stopWarming() { impl_->text.stopWarming(); }

size_t Renderer::picturesKept() const { return impl_->bitmaps.count(); }
size_t Renderer::pictureBytes() const { return impl_->bitmaps.bytes(); }
size_t Renderer::vectorsDrawn() const { return impl_->vectorsDrawn; }

namespace {

// Which drawing symbols a renderer was loaded for: a library freed and
// another made at the same address must not reuse the old one.
std::vector<std::pair<const rt::Symbol*, std::string>> drawingsOf(const rt::Library& lib) {
  std::vector<std::pair<const rt::Symbol*, std::string>> out;
  for (auto& [name, sym] : lib.symbols())
    if (sym->kind == rt::SymbolKind::Drawing && !sym->art.empty()) out.emplace_back(sym.get(), sym->art);
  return out;
}

struct Cached {
  std::unique_ptr<Renderer> renderer;
  std::vector<std::pair<const rt::Symbol*, std::string>> drawings;
};

}  // namespace

void paintBars(cairo_t* cr, int w, int h, double x0, double y0, double x1, double y1) {
  // The pixels wholly inside, within the output.
  const double ix0 = std::clamp(std::ceil(x0), 0.0, double(w)), iy0 = std::clamp(std::ceil(y0), 0.0, double(h));
  const double ix1 = std::clamp(std::floor(x1), ix0, double(w)), iy1 = std::clamp(std::floor(y1), iy0, double(h));
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 0, 0, w, iy0);
  cairo_rectangle(cr, 0, iy1, w, h - iy1);
  cairo_rectangle(cr, 0, iy0, ix0, iy1 - iy0);
  cairo_rectangle(cr, ix1, iy0, w - ix1, iy1 - iy0);
  cairo_fill(cr);
  cairo_restore(cr);
}

double drawLetterboxed(Renderer& r, rt::Player& player, cairo_surface_t* out) {
  const int w = cairo_image_surface_get_width(out), h = cairo_image_surface_get_height(out);
  const double s = std::min(double(w) / rt::Player::kStageW, double(h) / rt::Player::kStageH);
  const double x = (w - s * rt::Player::kStageW) / 2, y = (h - s * rt::Player::kStageH) / 2;
  cairo_t* cr = cairo_create(out);
  paintBars(cr, w, h, x, y, x + s * rt::Player::kStageW, y + s * rt::Player::kStageH);
  cairo_translate(cr, x, y);
  cairo_scale(cr, s, s);
  cairo_rectangle(cr, 0, 0, rt::Player::kStageW, rt::Player::kStageH);
  cairo_clip(cr);
  r.draw(player, cr, s, Renderer::Under::Black);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  return s;
}

bool writeScreenshot(const rt::Library& lib, rt::Player& player, const std::string& artDir, const std::string& pngPath,
                     std::string& err, const Style& style) {
  // One renderer per library and art folder, made on the first screenshot.
  // It draws exact, so that a screenshot depends on its frame alone,
  // whatever was drawn or screenshotted before it.
  static std::map<std::pair<const rt::Library*, std::string>, Cached> renderers;
  Cached& c = renderers[{&lib, artDir}];
  auto drawings = drawingsOf(lib);
  if (!c.renderer || c.drawings != drawings) {
    c.renderer.reset();
    auto fresh = std::make_unique<Renderer>();
    if (!fresh->load(lib, artDir, err)) return false;
    c.renderer = std::move(fresh);
    c.drawings = std::move(drawings);
  }
  Renderer* r = c.renderer.get();
  r->setStyle(style);
  r->setExact(true);
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, rt::Player::kStageW, rt::Player::kStageH);
  drawLetterboxed(*r, player, img);  // stage-sized: drawn at scale 1
  // This renderer lives until the program ends, when the text libraries
  // free what a thread still finding fonts would read.
  r->stopWarming();
  // Our own file, so that a failure can say what the system said.
  FILE* f = std::fopen(pngPath.c_str(), "wb");
  if (!f) {
    err = pngPath + ": " + std::strerror(errno);
    cairo_surface_destroy(img);
    return false;
  }
  struct Sink {
    FILE* f;
    int error = 0;
  } sink{f};
  cairo_status_t st = cairo_surface_write_to_png_stream(
      img,
      [](void* closure, const unsigned char* data, unsigned int n) {
        auto* k = static_cast<Sink*>(closure);
        if (std::fwrite(data, 1, n, k->f) == n) return CAIRO_STATUS_SUCCESS;
        k->error = errno ? errno : EIO;
        return CAIRO_STATUS_WRITE_ERROR;
      },
      &sink);
  cairo_surface_destroy(img);
  errno = 0;
  if (std::fclose(f) != 0 && !sink.error) sink.error = errno ? errno : EIO;
  if (sink.error) {
    err = pngPath + ": " + std::strerror(sink.error);
    std::remove(pngPath.c_str());
    return false;
  }
  if (st != CAIRO_STATUS_SUCCESS) {
    err = pngPath + ": " + cairo_status_to_string(st);
    return false;
  }
  return true;
}

}  // namespace render
