// Drawings rasterised at their exact size and angle on the output, kept
// while they are used. Vector replay of a small outlined shape costs far
// more than copying its pixels, and most drawings only move from frame to
// frame, so a drawing seen again under the same scale and angle is copied.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/geometry.h"
#include "runtime/render/policy.h"

namespace render {

// A kept picture as the caller copies it.
struct Picture {
  cairo_surface_t* img = nullptr;
  int x = 0, y = 0;  // its top left in device pixels
  // Where it is opaque throughout, in device pixels (empty when nowhere
  // worth saying): copied there rather than blended, which is three times
  // cheaper for a backdrop whose only soft pixels are its rim.
  int coreX0 = 0, coreY0 = 0, coreX1 = 0, coreY1 = 0;
  bool hasCore() const { return coreX1 > coreX0 && coreY1 > coreY0; }
  // Or where it is blank throughout (a frame around the stage): nothing
  // to copy there at all.
  bool hollow = false;
  // Or one colour throughout it (a flash, a tint, a fade over the stage):
  // filled with that colour, which is cheaper still, above all under alpha.
  bool flat = false;
  uint32_t colour = 0;  // 0xRRGGBB
};

class Bitmaps {
 public:
  ~Bitmaps();

  // The picture of rec under device matrix m, its translation rounded to a
  // quarter pixel; null when the caller draws the vectors. Which pictures
  // are made, lent or kept is policy.h's (decide); a picture too big to
  // keep whole is kept as its part in the clip and a margin, which serves
  // any clip it holds (a shaking stage).
  using Make = policy::Make;
  Picture get(cairo_surface_t* rec, const rt::Rect& box, const rt::Matrix& m, const rt::Rect& clip, uint64_t frame,
              Make make = Make::Again);
  // The upright matrix whose picture a drawing under m is turned or scaled
  // from while copying: m's scales, each taken up to the next of four
  // steps a doubling, so that one picture serves every angle and a few
  // frames of growth and is only ever shrunk a little. Its translation is
  // 0. False when m's scales are too small or not finite to picture.
  // With stepsUp, that many steps above it.
  static bool uprightOf(const rt::Matrix& m, rt::Matrix& upright, int stepsUp = 0);
  // An upright picture of rec kept at scales from m's own up to the size
  // step above theirs (a screen's first frame makes them at the drawing's
  // size, before its scripts turn it), to stand in for the one at m's size
  // step; its matrix, translation its phase, in `from`. Null when none is
  // kept.
  Picture keptNear(cairo_surface_t* rec, const rt::Matrix& m, rt::Matrix& from, uint64_t frame);
  // Whether the drawing rec, upright under m, is growing or shrinking: drawn
  // in the frame before at other sizes only. One seen at a size for the
  // first time is otherwise drawn exactly (a new screen, a screenshot).
  bool resizing(const void* rec, const rt::Matrix& m, uint64_t frame);
  // Once the caller gives spare time between frames, an upright picture met
  // again at a new quarter-pixel phase is lent from its nearest kept phase
  // in the frame and noted (a hero falling at fractional pixels meets a
  // fresh phase nearly every frame, 2 ms each at full HD), as is one asked
  // for with Make::Spare. makeWanted then makes the frame's noted ones while
  // `afford` says there is time. After a second without spare time (frames
  // too slow to leave any), all is made in the frame again.
  void giveSpareTime(uint64_t frame) { spareAt_ = frame; }
  bool spareTime(uint64_t frame) const;
  template <class Afford>
  void makeWanted(uint64_t frame, Afford afford) {
    std::vector<Wanted> wanted;
    wanted.swap(wanted_);
    making_ = true;
    for (const Wanted& w : wanted)
      if (!get(w.rec, w.box, w.m, w.clip, frame, Make::Never).img && afford())
        get(w.rec, w.box, w.m, w.clip, frame, w.make);
    making_ = false;
  }
  // Forgets pictures unused for a while, and the oldest beyond the budget,
  // and the last frame's wanted phases. A big picture is kept unused for
  // longer (a glow comes back with the next hit) while the screen it was
  // last used on lasts, which began at frame `screenSince`: a backdrop of
  // the screen left behind goes as soon as any other picture.
  void sweep(uint64_t frame, uint64_t screenSince = 0);
  // The stage's width and height in output pixels, for the limits that are
  // about the output; the stage's own size until told.
  void setStage(double width, double height) {
    stagePixels_ = width * height;
    stageScale_ = width / 550;
  }
  void clear();
  size_t bytes() const { return bytes_; }
  size_t count() const { return map_.size(); }

 private:
  // A drawing's size and angle on the output: its recording and the linear
  // part of its device matrix.
  struct Shape {
    const void* rec = nullptr;
    double a = 1, b = 0, c = 0, d = 1;
    bool upright() const { return b == 0 && c == 0; }
    bool operator==(const Shape& o) const { return rec == o.rec && a == o.a && b == o.b && c == o.c && d == o.d; }
  };
  // Where in its pixel a drawing's translation falls, in quarter pixels.
  struct Phase {
    int x = 0, y = 0;  // 0 to 3
    bool operator==(const Phase& o) const { return x == o.x && y == o.y; }
  };
  // The part kept of a picture cut to the stage, in pixels from the
  // whole-pixel position; empty for a whole picture.
  struct Cut {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool whole() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const Cut& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
  };
  // One kept picture.
  struct Key {
    Shape shape;
    Phase phase;
    Cut cut;
    bool operator==(const Key& o) const { return shape == o.shape && phase == o.phase && cut == o.cut; }
  };
  struct KeyHash {
    size_t operator()(const Shape& s) const;
    size_t operator()(const Key& k) const;
  };
  struct Entry {
    cairo_surface_t* img = nullptr;
    int ox = 0, oy = 0;          // image origin from the whole-pixel position
    int core[4] = {0, 0, 0, 0};  // opaque (or, hollow, blank) part, from the same origin
    bool hollow = false, flat = false;
    bool big = false;  // kept longer unused
    uint32_t colour = 0;
    uint64_t used = 0;
  };
  static Picture picture(const Entry& e, long long ix, long long iy);
  // The kept picture at the phase nearest key's, lent at the nearest whole
  // pixel; null when none is kept.
  Picture nearestPhase(const Key& key, long long ix, long long iy, uint64_t frame);
  const std::unordered_map<Key, Entry, KeyHash>::value_type* keptPhaseNearest(const Key& key) const;
  // Whole pixels a picture kept at quarter-pixel phase q stands off one
  // wanted at phase p, rounded to the nearest.
  static long long nearestPixel(int p, int q);
  using Map = std::unordered_map<Key, Entry, KeyHash>;
  Map map_;
  // The first of keys still kept that `fits` accepts, forgetting those no
  // longer kept; map_.end() when none.
  template <class Fits>
  Map::iterator firstKept(std::vector<Key>& keys, Fits fits);
  // The parts kept of each drawing too big to keep whole, by its shape.
  std::unordered_map<Shape, std::vector<Key>, KeyHash> parts_;
  // The whole upright pictures kept of each drawing, for keptNear.
  std::unordered_map<const void*, std::vector<Key>> uprights_;
  // Sightings of a drawing with no picture kept: of its shape (and cut) at
  // any phase, and at its very phase.
  struct Seen {
    uint64_t last;
    int times;
  };
  std::unordered_map<Key, Seen, KeyHash> seen_, seenPhases_;
  size_t bytes_ = 0;
  // The sizes each drawing was drawn at in its last two frames.
  struct Sizes {
    uint64_t frame = 0;
    std::vector<std::pair<double, double>> now, before;
  };
  std::unordered_map<const void*, Sizes> sizes_;
  struct Wanted {
    cairo_surface_t* rec;
    rt::Rect box, clip;
    rt::Matrix m;
    Make make;
  };
  std::vector<Wanted> wanted_;
  uint64_t spareAt_ = 0;  // the last frame given spare time
  double stagePixels_ = 550.0 * 450.0, stageScale_ = 1;
  bool making_ = false;  // in makeWanted
};

}  // namespace render
