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

  // The picture of rec under device matrix m; the translation is rounded
  // to a quarter pixel. A picture far larger than the device clip (the
  // stage mask) is made of its part in the clip and a margin round it, and
  // that part serves any clip it holds (a shaking stage). Null the first
  // time a scale and angle are seen (a drawing spinning or growing would
  // only fill the cache; it is drawn as vectors), for a turned one until
  // its angle has come back twice within a loop's length, and when it is
  // too big to keep.
  // When a picture is made: the second time, as above; the first time (an
  // upright one only: for a drawing known to be held still, and for the
  // upright pictures below, whose sizes come in steps, so there are few of
  // them); or never, only a kept one is given. Spare is First, except that
  // while spare time is given (below) a picture not kept is noted for it
  // and nothing is given: the caller has a stand-in (a size step's).
  enum class Make { Again, First, Never, Spare };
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
  struct Key {
    const void* rec;
    double a, b, c, d;
    int phase;  // quarter-pixel offsets, x * 4 + y
    // The part kept of a picture cut to the clip, in pixels from the
    // whole-pixel position; all 0 for a whole picture.
    int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    bool operator==(const Key& o) const {
      return rec == o.rec && a == o.a && b == o.b && c == o.c && d == o.d && phase == o.phase && cx0 == o.cx0 &&
             cy0 == o.cy0 && cx1 == o.cx1 && cy1 == o.cy1;
    }
  };
  struct KeyHash {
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
  Picture nearestPhase(const Key& key, int px, int py, long long ix, long long iy, uint64_t frame);
  // Whole pixels a picture kept at quarter-pixel phase q stands off one
  // wanted at phase p, rounded to the nearest.
  static long long nearestPixel(int p, int q);
  using Map = std::unordered_map<Key, Entry, KeyHash>;
  Map map_;
  // The first of keys still kept that `fits` accepts, forgetting those no
  // longer kept; map_.end() when none.
  template <class Fits>
  Map::iterator firstKept(std::vector<Key>& keys, Fits fits);
  // The parts kept of each drawing too big to keep whole, by its scale and
  // angle: partsKey, its phase and cut bounds zero.
  static Key partsKey(Key k);
  std::unordered_map<Key, std::vector<Key>, KeyHash> parts_;
  // The whole upright pictures kept of each drawing, for keptNear.
  std::unordered_map<const void*, std::vector<Key>> uprights_;
  // Scales and angles seen (phase 0 in the key): the second sighting, at
  // any phase, makes a picture; the third for a turned one.
  struct Seen {
    uint64_t last;
    int times;
  };
  std::unordered_map<Key, Seen, KeyHash> seen_;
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
