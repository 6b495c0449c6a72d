#include "runtime/render/bitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "runtime/render/policy.h"
#include "runtime/render/raster.h"

namespace render {

namespace {

using namespace policy;

size_t mix(size_t h, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (h ^ std::hash<uint64_t>()(bits)) * 0x9e3779b97f4a7c15ull;
}

}  // namespace

size_t Bitmaps::KeyHash::operator()(const Shape& s) const {
  return mix(mix(mix(mix(std::hash<const void*>()(s.rec), s.a), s.b), s.c), s.d);
}

size_t Bitmaps::KeyHash::operator()(const Key& k) const {
  return (*this)(k.shape) + size_t(k.phase.x * 4 + k.phase.y) + size_t(k.cut.x0) * 31 + size_t(k.cut.y0) * 131 +
         size_t(k.cut.x1) * 521 + size_t(k.cut.y1) * 2053;
}

Bitmaps::~Bitmaps() { clear(); }

void Bitmaps::clear() {
  for (auto& [k, e] : map_)
    if (e.img) cairo_surface_destroy(e.img);
  map_.clear();
  parts_.clear();
  uprights_.clear();
  seen_.clear();
  seenPhases_.clear();
  sizes_.clear();
  wanted_.clear();
  bytes_ = 0;
}

bool Bitmaps::uprightOf(const rt::Matrix& m, rt::Matrix& upright, int stepsUp) {
  const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  if (!(sx > 1e-4 && sy > 1e-4 && sx < 1e6 && sy < 1e6)) return false;
  // The slack keeps a size held on a step (1, say) on it when its last
  // bits wobble, as those of a turning matrix do.
  auto stepUp = [stepsUp](double s) {
    return std::exp2((std::ceil(std::log2(s) * kSizeSteps - 1e-6) + stepsUp) / kSizeSteps);
  };
  upright = rt::Matrix{stepUp(sx), 0, 0, stepUp(sy), 0, 0};
  return true;
}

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

template <class Fits>
Bitmaps::Map::iterator Bitmaps::firstKept(std::vector<Key>& keys, Fits fits) {
  for (auto k = keys.begin(); k != keys.end();) {
    auto e = map_.find(*k);
    if (e == map_.end() || !e->second.img) {
      k = keys.erase(k);
      continue;
    }
    if (fits(*k)) return e;
    ++k;
  }
  return map_.end();
}

Picture Bitmaps::get(cairo_surface_t* rec, const rt::Rect& box, const rt::Matrix& m, const rt::Rect& clip,
                     uint64_t frame, Make make) {
  if (box.empty) return {};
  // Only a finite, sane translation is rounded below (llround of anything
  // else is undefined); the caller then draws the vectors.
  if (!(std::fabs(m.tx) < 1e12 && std::fabs(m.ty) < 1e12)) return {};
  for (double v : {m.a, m.b, m.c, m.d})
    if (!std::isfinite(v)) return {};
  // Whole pixels and a quarter-pixel phase of the translation.
  long long qx = std::llround(m.tx * 4), qy = std::llround(m.ty * 4);
  if (std::llabs(qx) > (1ll << 40) || std::llabs(qy) > (1ll << 40)) return {};
  long long ix = qx >= 0 ? qx / 4 : -((-qx + 3) / 4), iy = qy >= 0 ? qy / 4 : -((-qy + 3) / 4);
  int px = int(qx - ix * 4), py = int(qy - iy * 4);
  rt::Matrix local{m.a, m.b, m.c, m.d, px / 4.0, py / 4.0};
  rt::Rect r = local.map(box);
  // One pixel round for the anti-aliased edge.
  double x0 = std::floor(r.xmin) - 1, y0 = std::floor(r.ymin) - 1;
  double x1 = std::ceil(r.xmax) + 1, y1 = std::ceil(r.ymax) + 1;
  Key key{Shape{rec, m.a, m.b, m.c, m.d}, Phase{px, py}, Cut{}};
  double whole = (x1 - x0) * (y1 - y0);
  if (!keptWhole(whole, stagePixels_) && !clip.empty && std::fabs(double(ix)) < 1e9 && std::fabs(double(iy)) < 1e9) {
    // The clip in the picture's own pixels, and a pixel round.
    const double nx0 = std::max(x0, std::floor(clip.xmin - double(ix)) - 1);
    const double ny0 = std::max(y0, std::floor(clip.ymin - double(iy)) - 1);
    const double nx1 = std::min(x1, std::ceil(clip.xmax - double(ix)) + 1);
    const double ny1 = std::min(y1, std::ceil(clip.ymax - double(iy)) + 1);
    if (nx1 <= nx0 || ny1 <= ny0) return {};
    // A part kept that holds it, at any phase, is lent at the nearest whole
    // pixel: a stage shaking by a few pixels, to a new quarter pixel every
    // frame of a hit, meets the part made for it at rest (the stage mask cost
    // 8 ms a frame to cut again at full HD).
    auto shift = [&](const Key& k) { return std::pair{nearestPixel(px, k.phase.x), nearestPixel(py, k.phase.y)}; };
    auto part = firstKept(parts_[key.shape], [&](const Key& k) {
      const auto [dx, dy] = shift(k);
      return k.cut.x0 + dx <= nx0 && k.cut.y0 + dy <= ny0 && k.cut.x1 + dx >= nx1 && k.cut.y1 + dy >= ny1;
    });
    if (part != map_.end()) {
      part->second.used = frame;
      const auto [dx, dy] = shift(part->first);
      return picture(part->second, ix + dx, iy + dy);
    }
    // Or one is made with room round the clip for such a shake.
    const double margin = std::round(kCutMarginStage * stageScale_);
    x0 = std::max(x0, nx0 - margin), y0 = std::max(y0, ny0 - margin);
    x1 = std::min(x1, nx1 + margin), y1 = std::min(y1, ny1 + margin);
    key.cut = Cut{int(x0), int(y0), int(x1), int(y1)};
  }
  auto it = map_.find(key);
  // Only a kept one is given: no sighting is counted.
  if (it == map_.end() && make == Make::Never) return {};
  if (it == map_.end()) {
    Miss miss;
    miss.make = make;
    miss.upright = key.shape.upright();
    miss.big = whole > kBigPixels;
    miss.spare = spareTime(frame);
    Key anyPhase = key;
    anyPhase.phase = Phase{};
    auto [s, first] = seen_.try_emplace(anyPhase, Seen{frame, 0});
    miss.firstOfShape = first;
    miss.shapeSightings = s->second.times++;
    miss.sinceShape = frame - s->second.last;
    s->second.last = frame;
    // A phase is counted only for a shape whose first sighting is not drawn
    // as vectors anyway.
    if (miss.upright && !(first && make != Make::First && make != Make::Spare)) {
      auto [ps, phaseFirst] = seenPhases_.try_emplace(key, Seen{frame, 0});
      ps->second.last = frame;
      miss.firstOfPhase = phaseFirst;
      miss.nearPhaseKept = keptPhaseNearest(key) != nullptr;
    }
    switch (decide(miss)) {
      case Answer::Vectors: return {};
      case Answer::LendAndWant: wanted_.push_back({rec, box, clip, m, Make::Again}); [[fallthrough]];
      case Answer::Lend: return nearestPhase(key, ix, iy, frame);
      case Answer::Want: wanted_.push_back({rec, box, clip, m, Make::First}); return {};
      case Answer::Make: break;
    }
    it = map_.try_emplace(key).first;
  }
  Entry& e = it->second;
  e.used = frame;
  if (!e.img) {
    if (!keptWhole((x1 - x0) * (y1 - y0), stagePixels_)) {
      map_.erase(it);
      return {};
    }
    // The picture's pixels from the drawing's own units.
    const rt::Matrix place{m.a, m.b, m.c, m.d, px / 4.0 - x0, py / 4.0 - y0};
    // A turned one is turned from the upright picture when there is one.
    rt::Matrix upright;
    UprightSource up;
    if ((m.b != 0 || m.c != 0) && uprightOf(m, upright)) {
      auto u = map_.find(Key{Shape{rec, upright.a, upright.b, upright.c, upright.d}, Phase{}, Cut{}});
      if (u != map_.end() && u->second.img) up = UprightSource{u->second.img, u->second.ox, u->second.oy, upright};
    }
    const Raster made = rasterise(rec, place, int(x1 - x0), int(y1 - y0), up.img ? &up : nullptr);
    if (!made.img) {
      map_.erase(it);
      return {};
    }
    e.img = made.img;
    std::copy(made.core, made.core + 4, e.core);
    e.hollow = made.hollow, e.flat = made.flat, e.colour = made.colour;
    e.big = whole > kBigPixels;
    if (!key.cut.whole())
      parts_[key.shape].push_back(key);
    else if (key.shape.upright())
      uprights_[rec].push_back(key);
    e.ox = int(x0) + made.ox;
    e.oy = int(y0) + made.oy;
    bytes_ += made.bytes();
  }
  return picture(e, ix, iy);
}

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

Picture Bitmaps::keptNear(cairo_surface_t* rec, const rt::Matrix& m, rt::Matrix& from, uint64_t frame) {
  auto list = uprights_.find(rec);
  if (list == uprights_.end()) return {};
  rt::Matrix step;
  if (!uprightOf(m, step, 1)) return {};
  const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  // Never enlarged: the last bits of a turning matrix's scales may wobble.
  constexpr double kSlack = 1e-9;
  auto e = firstKept(list->second, [&](const Key& k) {
    // A mirrored one serves too: the copy's matrix flips it back.
    const double kx = std::fabs(k.shape.a), ky = std::fabs(k.shape.d);
    return kx >= sx * (1 - kSlack) && ky >= sy * (1 - kSlack) && kx <= step.a * (1 + kSlack) &&
           ky <= step.d * (1 + kSlack);
  });
  if (e == map_.end()) return {};
  const Key& k = e->first;
  from = rt::Matrix{k.shape.a, 0, 0, k.shape.d, k.phase.x / 4.0, k.phase.y / 4.0};
  e->second.used = frame;
  return picture(e->second, 0, 0);
}

bool Bitmaps::spareTime(uint64_t frame) const { return !making_ && spareAt_ && frame <= spareAt_ + kSpareLapse; }

long long Bitmaps::nearestPixel(int p, int q) { return (p - q + (p >= q ? 2 : -1)) / 4; }

const Bitmaps::Map::value_type* Bitmaps::keptPhaseNearest(const Key& key) const {
  // Upright pictures only. A part cut to the clip reaches a pixel or more
  // past it, so that lent a pixel off it still covers the clip (the stage
  // mask, shaken to a new quarter pixel every frame of a hit).
  if (!key.shape.upright()) return nullptr;
  const Map::value_type* best = nullptr;
  int bestDist = 1 << 30;
  Key k = key;
  for (int qx = 0; qx < 4; ++qx)
    for (int qy = 0; qy < 4; ++qy) {
      k.phase = Phase{qx, qy};
      auto it = map_.find(k);
      if (it == map_.end() || !it->second.img) continue;
      const int dist = (qx - key.phase.x) * (qx - key.phase.x) + (qy - key.phase.y) * (qy - key.phase.y);
      if (dist < bestDist) best = &*it, bestDist = dist;
    }
  return best;
}

Picture Bitmaps::nearestPhase(const Key& key, long long ix, long long iy, uint64_t frame) {
  const Map::value_type* best = keptPhaseNearest(key);
  if (!best) return {};
  const_cast<Entry&>(best->second).used = frame;
  // The kept picture stands (q - p) / 4 pixels off; the nearest whole pixel.
  const long long dx = nearestPixel(key.phase.x, best->first.phase.x);
  const long long dy = nearestPixel(key.phase.y, best->first.phase.y);
  return picture(best->second, ix + dx, iy + dy);
}

void Bitmaps::sweep(uint64_t frame, uint64_t screenSince) {
  wanted_.clear();
  auto drop = [this](Map::iterator it) {
    if (it->second.img) {
      bytes_ -= size_t(cairo_image_surface_get_stride(it->second.img)) *
                size_t(cairo_image_surface_get_height(it->second.img));
      cairo_surface_destroy(it->second.img);
    }
    return map_.erase(it);
  };
  if (frame % kSweepEvery == 0) {
    for (auto it = map_.begin(); it != map_.end();) {
      const Entry& e = it->second;
      const bool longer = e.big && e.used >= screenSince;
      it = e.used + (longer ? kBigIdleFrames : kIdleFrames) < frame ? drop(it) : std::next(it);
    }
    for (auto* seen : {&seen_, &seenPhases_})
      for (auto it = seen->begin(); it != seen->end();)
        it = it->second.last + kIdleFrames < frame ? seen->erase(it) : std::next(it);
    for (auto it = sizes_.begin(); it != sizes_.end();)
      it = it->second.frame + kIdleFrames < frame ? sizes_.erase(it) : std::next(it);
    auto prune = [this](auto& lists) {
      for (auto it = lists.begin(); it != lists.end();) {
        firstKept(it->second, [](const Key&) { return false; });
        it = it->second.empty() ? lists.erase(it) : std::next(it);
      }
    };
    prune(parts_);
    prune(uprights_);
  }
  if (bytes_ <= kBudgetBytes) return;
  // Over budget: the least recently used go first.
  std::vector<std::pair<uint64_t, Key>> byAge;
  for (auto& [k, e] : map_)
    if (e.img) byAge.emplace_back(e.used, k);
  std::sort(byAge.begin(), byAge.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [used, k] : byAge) {
    if (bytes_ <= kTrimmedBytes) break;
    drop(map_.find(k));
  }
}

}  // namespace render
