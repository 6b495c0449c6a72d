// Drawings rasterised at their exact size, angle and phase on the output,
// kept while they are used: the lookup, the making and the forgetting of
// what policy.h decides.
#pragma once

#include <cairo.h>

#include <algorithm>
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
  // Pictures beyond `budgetBytes` give way as the policy says.
  explicit Bitmaps(size_t budgetBytes = policy::kBudgetBytes) : budget_(budgetBytes) {}
  ~Bitmaps();
  Bitmaps(const Bitmaps&) = delete;
  Bitmaps& operator=(const Bitmaps&) = delete;

  // The picture of rec under device matrix m (its translation on the
  // policy's grid), kept at exactly that size, angle and phase; null when
  // the caller draws the vectors. What is made, and when, is policy.h's.
  using Make = policy::Make;
  Picture get(cairo_surface_t* rec, const rt::Rect& box, const rt::Matrix& m, const rt::Rect& clip, uint64_t frame,
              Make make = Make::Again);
  // Whether the drawing rec, upright under m, is growing or shrinking: drawn
  // in the frame before at other sizes only. One seen at a size for the
  // first time is otherwise drawn exactly (a new screen, a screenshot).
  bool resizing(const void* rec, const rt::Matrix& m, uint64_t frame);
  // Once the caller gives spare time between frames, a picture the policy
  // wants there is noted and drawn from its vectors in the frame;
  // makeWanted then makes the frame's noted ones while `afford` says there
  // is time.
  void giveSpareTime(uint64_t frame) { spareAt_ = frame; }
  bool spareTime(uint64_t frame) const { return !making_ && policy::spareGiven(spareAt_, frame); }
  template <class Afford>
  void makeWanted(uint64_t frame, Afford afford) {
    std::vector<Wanted> wanted;
    wanted.swap(wanted_);
    making_ = true;
    for (const Wanted& w : wanted)
      if (!get(w.rec, w.box, w.m, w.clip, frame, Make::Never).img && afford())
        get(w.rec, w.box, w.m, w.clip, frame, Make::First);
    making_ = false;
  }
  // Notes where a frame drew rec (box its viewBox, m its device matrix as
  // the display list gave it), each drawing of it in the frame's order.
  void drawn(cairo_surface_t* rec, const rt::Rect& box, const rt::Matrix& m, uint64_t frame);
  // Makes, while `afford` says there is time, the pictures of where each
  // drawing noted in the last frames but those `told` will be next if it
  // keeps on alike (policy::nextOf).
  template <class Afford>
  void makeNext(uint64_t frame, const rt::Rect& clip, const std::vector<const void*>& told, Afford afford) {
    onTrial([&] { makeGuesses(frame, clip, told, afford); });
  }
  // Makes, while `afford` says there is time, the pictures of rec (told to
  // come at m, its device matrix as the display list gives it) where the
  // drawing drawn at m in the last frame will be next: a wreck told to
  // take its carrier's place, or a part of a clip that a script moves,
  // goes on as that one moves.
  template <class Afford>
  void makeFollowing(cairo_surface_t* rec, const rt::Rect& box, const rt::Matrix& m, uint64_t frame,
                     const rt::Rect& clip, Afford afford) {
    std::vector<rt::Matrix> last;
    for (auto& [drawn, mo] : motion_) {
      if (mo.frame != frame) continue;
      for (const rt::Matrix& now : mo.m[0]) {
        if (!sameMatrix(now, m)) continue;
        rt::Matrix next[2];
        const int n = policy::nextOf(pathOf(mo, now, last), next, output_.phases);
        if (n > 0) followed_[rec] = Followed{frame, last};
        for (int k = 0; k < n; ++k)
          if (!get(rec, box, next[k], clip, frame, Make::Never).img && afford())
            get(rec, box, next[k], clip, frame, Make::First);
        return;
      }
    }
  }
  // Runs f with what it makes on trial: made for a frame to come, whose
  // lookups are no copies, and forgotten soon unless that frame and one
  // after copy it (policy::trialForgotten).
  template <class F>
  void onTrial(F f) {
    trial_ = true;
    f();
    trial_ = false;
  }
  // The screen on (the main timeline's frame) began at frame `since`: what
  // was last used before is left behind.
  void onScreen(uint64_t since) { screenSince_ = since; }
  // Forgets what the policy says is unused for too long, what goes first
  // beyond the budget, and the last frame's wanted pictures.
  void sweep(uint64_t frame);
  void sweep(uint64_t frame, uint64_t screenSince) {
    onScreen(screenSince);
    sweep(frame);
  }
  // The stage's width and height in output pixels, for the limits that are
  // about the output; the stage's own size until told.
  void setStage(double width, double height) { output_ = policy::Output{width * height, width / 550}; }
  const policy::Output& output() const { return output_; }
  void clear();
  size_t bytes() const { return bytes_; }
  size_t count() const { return map_.size(); }
  // Pictures made so far.
  uint64_t made() const { return made_; }

 private:
  template <class Afford>
  void makeGuesses(uint64_t frame, const rt::Rect& clip, const std::vector<const void*>& told, Afford afford) {
    std::vector<rt::Matrix> last;
    for (auto& [rec, mo] : motion_) {
      if (mo.frame != frame || std::find(told.begin(), told.end(), rec) != told.end()) continue;
      for (const rt::Matrix& now : mo.m[0]) {
        rt::Matrix next[2];
        pathOf(mo, now, last);
        const int n = policy::nextOf(followOn(rec, frame, last), next, output_.phases);
        for (int k = 0; k < n; ++k)
          if (!get(rec, mo.box, next[k], clip, frame, Make::Never).img && afford())
            get(rec, mo.box, next[k], clip, frame, Make::First);
      }
    }
  }
  static bool sameMatrix(const rt::Matrix& x, const rt::Matrix& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
  }
  // A drawing's size and angle on the output: its recording and the linear
  // part of its device matrix.
  struct Shape {
    const void* rec = nullptr;
    double a = 1, b = 0, c = 0, d = 1;
    bool upright() const { return b == 0 && c == 0; }
    bool operator==(const Shape& o) const { return rec == o.rec && a == o.a && b == o.b && c == o.c && d == o.d; }
  };
  // Where in its pixel a drawing's translation falls, in steps of the grid.
  struct Phase {
    int x = 0, y = 0;
    bool operator==(const Phase& o) const { return x == o.x && y == o.y; }
  };
  // The part kept of a picture cut to the stage, in pixels from the
  // whole-pixel position; empty for a whole picture.
  struct Cut {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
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
    size_t operator()(const Key& k) const;
  };
  struct Entry {
    cairo_surface_t* img = nullptr;
    int framesUsed = 0;          // frames it was copied in
    int ox = 0, oy = 0;          // image origin from the whole-pixel position
    int core[4] = {0, 0, 0, 0};  // opaque (or, hollow, blank) part, from the same origin
    bool hollow = false, flat = false;
    bool big = false;  // kept longer unused
    uint32_t colour = 0;
    policy::Held held;  // used, made, its bytes, as the budget sees them
  };
  using Map = std::unordered_map<Key, Entry, KeyHash>;
  static Picture picture(const Entry& e, long long ix, long long iy);
  // What the policy is told of a key not kept; counts the sighting.
  policy::Miss sighting(const Key& key, Make make, uint64_t frame);
  // Makes and keeps the picture of key; null when it cannot be made, or
  // when one made ahead finds no room.
  Entry* make(const Key& key, cairo_surface_t* rec, const rt::Matrix& m, const policy::Extent& e, uint64_t frame);
  // Lets pictures go, in the policy's order, until `bytes` more fit in the
  // budget, as far as it lets them; false when they would not fit.
  bool makeRoom(size_t bytes, bool forNow, uint64_t frame);
  // A part kept at key's shape and phase that holds the extent's needed
  // part; null when none.
  Entry* partHolding(const Key& key, const policy::Extent& e);
  void drop(Map::iterator it);
  Map map_;
  // The parts kept of each drawing too big to keep whole, by its shape and
  // phase (the key with no cut).
  std::unordered_map<Key, std::vector<Key>, KeyHash> parts_;
  // Sightings of a drawing with no picture kept, of its shape (and cut) at
  // any phase.
  struct Seen {
    uint64_t last;
    int times;
  };
  std::unordered_map<Key, Seen, KeyHash> seen_;
  size_t bytes_ = 0;
  size_t budget_;
  uint64_t made_ = 0;           // pictures made so far
  uint64_t screenSince_ = 0;    // the frame the screen on began
  uint64_t leftBehindFor_ = 0;  // the screen whose left-behind pictures went
  // The sizes each drawing was drawn at in its last two frames.
  struct Sizes {
    uint64_t frame = 0;
    std::vector<std::pair<double, double>> now, before;
  };
  std::unordered_map<const void*, Sizes> sizes_;
  // Where each drawing was drawn in its last four frames, in the order
  // drawn: m[0] the last.
  struct Motion {
    uint64_t frame = 0;
    rt::Rect box;
    std::vector<rt::Matrix> m[4];
  };
  std::unordered_map<cairo_surface_t*, Motion> motion_;
  // Where the drawing at `now` in the last frame was before, the last frame
  // first: each frame's drawing of it nearest the one after (several alike
  // move apart, and come and go).
  static const std::vector<rt::Matrix>& pathOf(const Motion& mo, const rt::Matrix& now, std::vector<rt::Matrix>& path);
  // The path of the drawing each one told to come was made to follow, as
  // it was the frame before that one came: its own path, still short, goes
  // on from there.
  struct Followed {
    uint64_t frame = 0;
    std::vector<rt::Matrix> path;
  };
  std::unordered_map<const void*, Followed> followed_;
  std::vector<rt::Matrix>& followOn(const void* rec, uint64_t frame, std::vector<rt::Matrix>& path) const {
    auto f = followed_.find(rec);
    if (f == followed_.end() || f->second.frame + path.size() != frame) return path;
    for (const rt::Matrix& m : f->second.path)
      if (path.size() < 4) path.push_back(m);
    return path;
  }
  // Pictures made on trial, until they are copied in two frames.
  std::vector<Key> trials_;
  bool trial_ = false;  // in onTrial
  struct Wanted {
    cairo_surface_t* rec;
    rt::Rect box, clip;
    rt::Matrix m;
  };
  std::vector<Wanted> wanted_;
  uint64_t spareAt_ = 0;  // the last frame given spare time
  policy::Output output_;
  bool making_ = false;  // in makeWanted
};

}  // namespace render
