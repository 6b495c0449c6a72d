/*
 * Keeps drawings as rasterised cairo surfaces in one map, so that one met again at the same shape
 * and phase is copied rather than replayed. A lookup turns box and matrix into an extent and a
 * key; on a miss the policy, told of earlier sightings, answers with vectors, a note for spare
 * time, or a picture made at once. Places noted frame by frame are retraced into paths, from which
 * pictures are made ahead. Memory is given back while making room and in the sweep, which belongs
 * after the frame's noted pictures are made, since it discards those notes.
 */
#include "runtime/render/bitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "runtime/render/policy.h"
#include "runtime/render/raster.h"

namespace render {

namespace {

using namespace policy;

// Multiplying after each xor makes the order of the values count, so a shape with a and d
// exchanged hashes differently.
size_t mix(size_t h, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (h ^ std::hash<uint64_t>()(bits)) * 0x9e3779b97f4a7c15ull;
}

}  // namespace

// With at most 4 phases each way, x * 4 + y gives each phase its own number from 0 to 15: (3, 2)
// adds 14. A whole picture's cut is all zero and adds nothing.
size_t Bitmaps::KeyHash::operator()(const Key& k) const {
  size_t h = mix(mix(mix(mix(std::hash<const void*>()(k.shape.rec), k.shape.a), k.shape.b), k.shape.c), k.shape.d);
  return h + size_t(k.phase.x * policy::kPhases + k.phase.y) + size_t(k.cut.x0) * 31 + size_t(k.cut.y0) * 131 +
         size_t(k.cut.x1) * 521 + size_t(k.cut.y1) * 2053;
}

Bitmaps::~Bitmaps() { clear(); }

// The map owns the surfaces, so they are destroyed before it is emptied. The count of pictures
// made and the screen's first frame carry on.
void Bitmaps::clear() {
  for (auto& [k, e] : map_)
    if (e.img) cairo_surface_destroy(e.img);
  map_.clear();
  parts_.clear();
  seen_.clear();
  sizes_.clear();
  motion_.clear();
  followed_.clear();
  trials_.clear();
  wanted_.clear();
  bytes_ = 0;
}

// The first call in a frame moves the sizes along; later calls add to the same frame. A drawing
// shown at 1 and 2 last frame and at 2 now is not resizing, at 1.1 it is; after a skipped frame
// nothing is.
bool Bitmaps::resizing(const void* rec, const rt::Matrix& m, uint64_t frame) {
  Sizes& s = sizes_[rec];
  if (s.frame != frame) {
    // The sizes of the frame before, or none when it was not drawn then.
    if (s.frame + 1 == frame)
      s.before.swap(s.now);
    else
      s.before.clear();
    s.now.clear();
    s.frame = frame;
  }
  const std::pair<double, double> size{m.a, m.d};
  if (std::find(s.now.begin(), s.now.end(), size) == s.now.end()) s.now.push_back(size);
  return !s.before.empty() && std::find(s.before.begin(), s.before.end(), size) == s.before.end();
}

Picture Bitmaps::get(cairo_surface_t* rec, const rt::Rect& box, const rt::Matrix& m, const rt::Rect& clip,
                     uint64_t frame, Make make) {
  policy::Extent ext;
  if (!policy::extentOf(box, m, clip, output_, ext)) return {};
  Key key{Shape{rec, m.a, m.b, m.c, m.d}, Phase{ext.px, ext.py}, Cut{}};
  if (ext.cut) key.cut = Cut{ext.x0, ext.y0, ext.x1, ext.y1};
  Entry* e = ext.cut ? partHolding(key, ext) : nullptr;
  if (!e) {
    auto it = map_.find(key);
    if (it != map_.end()) e = &it->second;
  }
  // A lookup with Never leaves the sightings untouched, so asking whether a picture is there does
  // not bring its making nearer.
  if (!e && make != Make::Never) {
    switch (decide(sighting(key, make, frame))) {
      case Answer::Vectors: break;
      case Answer::Want: wanted_.push_back({rec, box, clip, m}); break;
      case Answer::Make: e = this->make(key, rec, m, ext, frame); break;
    }
  }
  if (!e) return {};
  // Counts frames, not lookups: a second lookup in one frame adds nothing, nor does the frame it
  // was made in, as make has set used to it. Hence the test comes before used is updated.
  if (e->held.used != frame && !trial_) ++e->held.framesUsed;
  e->held.used = frame;
  return picture(*e, ext.ix, ext.iy);
}

policy::Miss Bitmaps::sighting(const Key& key, Make make, uint64_t frame) {
  policy::Miss miss;
  miss.make = make;
  miss.upright = key.shape.upright();
  miss.spare = spareTime(frame);
  // The phase is left out so that a drawing sliding over the grid counts as one shape; the cut
  // stays in.
  Key anyPhase = key;
  anyPhase.phase = Phase{};
  auto [s, first] = seen_.try_emplace(anyPhase, Seen{frame, 0});
  miss.firstOfShape = first;
  // The value before the increment: 0 at the first sighting, 2 at the third. Two drawings of one
  // shape in a frame count as two.
  miss.shapeSightings = s->second.times++;
  miss.sinceShape = frame - s->second.last;
  s->second.last = frame;
  return miss;
}

Bitmaps::Entry* Bitmaps::make(const Key& key, cairo_surface_t* rec, const rt::Matrix& m, const policy::Extent& ext,
                              uint64_t frame) {
  // Room first, so that memory never holds the budget and the picture too.
  if (!makeRoom(size_t(ext.x1 - ext.x0) * size_t(ext.y1 - ext.y0) * 4, !trial_, frame)) return nullptr;
  // The picture's pixels from the drawing's own units.
  const rt::Matrix place{
      m.a, m.b, m.c, m.d, double(ext.px) / output_.phases - ext.x0, double(ext.py) / output_.phases - ext.y0};
  // The phase less x0 puts the extent's left edge on column 0: phase 1 of 4 with x0 at -1 gives a
  // translation of 1.25.
  const Raster made = rasterise(rec, place, ext.x1 - ext.x0, ext.y1 - ext.y0);
  if (!made.img) return nullptr;
  // Inserted only once the raster exists, so a failure leaves no empty entry. Map entries keep
  // their address when others come and go, so the pointer returned lasts until this one is
  // dropped.
  Entry& e = map_[key];  // not there: get looked
  e.img = made.img;
  std::copy(made.core, made.core + 4, e.core);
  e.hollow = made.hollow, e.flat = made.flat, e.colour = made.colour;
  e.big = policy::big(double(ext.x1 - ext.x0) * double(ext.y1 - ext.y0), output_);
  e.ox = ext.x0 + made.ox;
  e.oy = ext.y0 + made.oy;
  e.held = policy::Held{frame, frame, ++made_, 0, trial_, made.bytes()};
  bytes_ += made.bytes();
  if (trial_) trials_.push_back(key);
  if (ext.cut) {
    Key whole = key;
    whole.cut = Cut{};
    parts_[whole].push_back(key);
  }
  return &e;
}

Bitmaps::Entry* Bitmaps::partHolding(const Key& key, const policy::Extent& ext) {
  Key whole = key;
  whole.cut = Cut{};
  auto list = parts_.find(whole);
  if (list == parts_.end()) return nullptr;
  for (auto k = list->second.begin(); k != list->second.end();) {
    auto e = map_.find(*k);
    // Dropping a picture leaves its key listed here, so such keys are weeded out as they are met.
    if (e == map_.end()) {  // forgotten
      k = list->second.erase(k);
      continue;
    }
    const Cut& c = k->cut;
    // On a 550 wide stage at scale 1, a part made at whole pixel 0 may span -14 to 564. Moved by
    // 10, the drawing needs -11 to 541 and finds it; moved by 14 it needs -15 and does not.
    if (c.x0 <= ext.need0x && c.y0 <= ext.need0y && c.x1 >= ext.need1x && c.y1 >= ext.need1y) return &e->second;
    ++k;
  }
  return nullptr;
}

// The surface is lent without a new reference, so the result holds only until the entry is dropped
// or cleared. With ix 100, ox -1 and core[0] 3, the picture starts at 99 and its core at 102.
Picture Bitmaps::picture(const Entry& e, long long ix, long long iy) {
  Picture out;
  out.img = e.img;
  out.x = int(ix) + e.ox;
  out.y = int(iy) + e.oy;
  out.coreX0 = out.x + e.core[0], out.coreY0 = out.y + e.core[1];
  out.coreX1 = out.x + e.core[2], out.coreY1 = out.y + e.core[3];
  out.hollow = e.hollow;
  out.flat = e.flat;
  out.colour = e.colour;
  return out;
}

void Bitmaps::drop(Map::iterator it) {
  bytes_ -= it->second.held.bytes;
  cairo_surface_destroy(it->second.img);
  map_.erase(it);
}

bool Bitmaps::makeRoom(size_t bytes, bool forNow, uint64_t frame) {
  if (bytes_ + bytes <= budget_) return true;
  std::vector<Map::iterator> may;
  // A sum of part of bytes_, so the subtraction below cannot wrap. With a budget of 160, 150 kept
  // and 20 free to go, 40 more made ahead would come to 170: refused with nothing dropped.
  size_t freed = 0;
  for (auto it = map_.begin(); it != map_.end(); ++it)
    if (policy::mayGo(it->second.held, forNow, frame, screenSince_)) {
      may.push_back(it);
      freed += it->second.held.bytes;
    }
  // One made ahead that would not fit anyway takes nothing from the others.
  if (!forNow && bytes_ - freed + bytes > budget_) return false;
  std::sort(may.begin(), may.end(),
            [](Map::iterator a, Map::iterator b) { return policy::goesBefore(a->second.held, b->second.held); });
  for (Map::iterator it : may) {
    if (bytes_ + bytes <= budget_) break;
    drop(it);
  }
  // What a frame shows is made even beyond the budget; the sweep after it
  // brings memory back within.
  return forNow || bytes_ + bytes <= budget_;
}

void Bitmaps::drawn(cairo_surface_t* rec, const rt::Rect& box, const rt::Matrix& m, uint64_t frame) {
  Motion& mo = motion_[rec];
  if (mo.frame != frame) {
    if (mo.frame + 1 == frame) {
      // The oldest list comes round to m[0] and is emptied below before this frame's places go in.
      std::rotate(std::begin(mo.m), std::begin(mo.m) + 3, std::end(mo.m));  // each a frame older
    } else {
      for (auto& older : mo.m) older.clear();
    }
    mo.m[0].clear();
    mo.frame = frame;
    mo.box = box;
  }
  mo.m[0].push_back(m);
}

// Goes back from `now` a frame at a time, taking the nearest place in each, and stops at the first
// empty frame, so the path has one to four places without gaps. A change of 0.01 in the linear
// part weighs as much as 10 pixels.
const std::vector<rt::Matrix>& Bitmaps::pathOf(const Motion& mo, const rt::Matrix& now, std::vector<rt::Matrix>& path) {
  path.assign(1, now);
  for (size_t k = 1; k < std::size(mo.m) && !mo.m[k].empty(); ++k) {
    const rt::Matrix& after = path.back();
    auto apart = [&](const rt::Matrix& m) {
      return std::fabs(m.tx - after.tx) + std::fabs(m.ty - after.ty) +
             1e3 * (std::fabs(m.a - after.a) + std::fabs(m.b - after.b) + std::fabs(m.c - after.c) +
                    std::fabs(m.d - after.d));
    };
    path.push_back(*std::min_element(mo.m[k].begin(), mo.m[k].end(),
                                     [&](const rt::Matrix& x, const rt::Matrix& y) { return apart(x) < apart(y); }));
  }
  return path;
}

void Bitmaps::sweep(uint64_t frame) {
  wanted_.clear();
  for (auto k = trials_.begin(); k != trials_.end();) {
    auto it = map_.find(*k);
    const bool gone = it == map_.end() || it->second.held.framesUsed >= 2;  // forgotten, or kept as any other
    // Not yet copied in two frames and last used at frame 10, one goes at frame 15.
    if (!gone && policy::trialForgotten(it->second.held.used, it->second.held.framesUsed, frame)) {
      drop(it);
      k = trials_.erase(k);
    } else {
      k = gone ? trials_.erase(k) : std::next(k);
    }
  }
  // A screen's first frame drawn, what it did not use goes at once.
  const bool leftBehind = screenSince_ > leftBehindFor_ && frame > screenSince_;
  // Remembered so that this extra pass runs once a screen: for one begun at frame 100, in the
  // sweep of 101 and not again at 102.
  if (leftBehind) leftBehindFor_ = screenSince_;
  if (policy::sweepsAt(frame) || leftBehind) {
    for (auto it = map_.begin(); it != map_.end();) {
      // Taken first, because dropping an entry invalidates its iterator.
      auto next = std::next(it);
      if (policy::forgotten(it->second.held.used, it->second.big, frame, screenSince_)) drop(it);
      it = next;
    }
    for (auto it = seen_.begin(); it != seen_.end();)
      it = policy::stale(it->second.last, frame) ? seen_.erase(it) : std::next(it);
    for (auto it = sizes_.begin(); it != sizes_.end();)
      it = policy::stale(it->second.frame, frame) ? sizes_.erase(it) : std::next(it);
    for (auto it = motion_.begin(); it != motion_.end();)
      it = policy::stale(it->second.frame, frame) ? motion_.erase(it) : std::next(it);
    for (auto it = followed_.begin(); it != followed_.end();)
      it = policy::stale(it->second.frame, frame) ? followed_.erase(it) : std::next(it);
    // Comes after the pictures are forgotten, so that the keys of those just dropped go too.
    for (auto it = parts_.begin(); it != parts_.end();) {
      auto& keys = it->second;
      keys.erase(std::remove_if(keys.begin(), keys.end(), [this](const Key& k) { return !map_.count(k); }), keys.end());
      it = keys.empty() ? parts_.erase(it) : std::next(it);
    }
  }
  // Beyond the budget for a frame that needed more: back within, as far as
  // the frames to come let it.
  makeRoom(0, true, frame);
}

}  // namespace render
