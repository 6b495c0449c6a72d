#include "game/kind.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>

#include "game/game.h"
#include "game/timeline.h"

namespace game {

namespace {

struct Registry {
  std::map<std::string, Kind, std::less<>> kinds;
  std::map<int, Roster> rosters;
  std::vector<std::string> problems;  // found while registering, raised by the placer
};

Registry& registry() {
  static Registry r;
  return r;
}

bool drawnOverHero(Layer l) { return l == Layer::Front; }

// Maps a picture box onto a stage box.
rt::Transform fit(const rt::Rect& a, const Box& b) {
  const double sx = (b.x1 - b.x0) / (a.xmax - a.xmin), sy = (b.y1 - b.y0) / (a.ymax - a.ymin);
  return rt::Transform{.x = b.x0 - sx * a.xmin, .y = b.y0 - sy * a.ymin, .xscale = 100 * sx, .yscale = 100 * sy};
}

// The same clip with every picture in it transparent: it keeps its bounds,
// its frames and its scripts.
std::string transparentTwin(rt::Library& lib, const std::string& symbol) {
  const std::string twin = symbol + ".apart";
  if (lib.find(twin)) return twin;
  const rt::Symbol& src = lib.get(symbol);
  rt::Symbol& t = lib.clip(twin, src.frames);
  t.labels = src.labels;
  t.scripts = src.scripts;
  t.placements = src.placements;
  for (rt::Placement& p : t.placements) {
    p.tf.alpha = 0;
    for (rt::Keyframe& k : p.keys) k.tf.alpha = 0;
  }
  return twin;
}

}  // namespace

double Params::get(Param key, double otherwise) const {
  for (const auto& [k, v] : values)
    if (std::string_view(key.name) == k.name) return v;
  return otherwise;
}

bool registerKind(const Kind& k) {
  Registry& r = registry();
  if (!r.kinds.emplace(k.id, k).second) r.problems.push_back(std::string("kind defined twice: ") + k.id);
  return true;
}

bool registerKinds(const std::vector<Kind>& family) {
  for (const Kind& k : family) registerKind(k);
  return true;
}

bool registerRoster(Roster roster) {
  Registry& r = registry();
  const int f = roster.frame;
  if (!r.rosters.emplace(f, std::move(roster)).second)
    r.problems.push_back("two rosters for frame " + std::to_string(f));
  return true;
}

const Kind& kind(std::string_view id) {
  const Registry& r = registry();
  auto it = r.kinds.find(id);
  if (it == r.kinds.end()) throw std::runtime_error("no kind of object named " + std::string(id));
  return it->second;
}

const Roster* rosterOn(int frame) {
  const Registry& r = registry();
  auto it = r.rosters.find(frame);
  return it == r.rosters.end() ? nullptr : &it->second;
}

const Row* rowOf(int frame, std::string_view kindId) {
  if (const Roster* r = rosterOn(frame))
    for (const Row& row : r->rows)
      if (kindId == row.kind) return &row;
  return nullptr;
}

std::vector<const Roster*> rosters() {
  std::vector<const Roster*> out;
  for (const auto& [f, r] : registry().rosters) out.push_back(&r);
  return out;
}

// Each band: its first depth and how many clips a frame may put in it.
struct Band {
  int first, size;
};

// How many clips a frame may put in each phase's band, in the order of the
// phases, and in each layer's.
constexpr int kPhaseRoom[] = {
    10,  // BeforeHero
    1,   // Hero
    10,  // HeroGear
    40,  // Enemies
    80,  // Items
    20,  // AfterHero
    30,  // AfterBlocks
};
static_assert(std::size(kPhaseRoom) == size_t(Phase::None), "a band for every phase that runs");
constexpr int kLayerRoom[] = {
    10,  // Backdrop
    10,  // Platforms
    40,  // Front
};

// The bands laid out bottom to top from the first stage depth: the two
// layers drawn under everything that runs, then the phases, the last to
// run lowest (the runtime runs the top of the display list first), then
// the front layer over them all.
struct Bands {
  Band phase[std::size(kPhaseRoom)];
  Band layer[std::size(kLayerRoom)];
};

constexpr Bands layOut() {
  Bands b{};
  int at = layer::kStageFirst;
  for (Layer l : {Layer::Backdrop, Layer::Platforms}) {
    b.layer[size_t(l)] = {at, kLayerRoom[size_t(l)]};
    at += kLayerRoom[size_t(l)];
  }
  for (size_t p = std::size(kPhaseRoom); p-- > 0;) {
    b.phase[p] = {at, kPhaseRoom[p]};
    at += kPhaseRoom[p];
  }
  b.layer[size_t(Layer::Front)] = {at, kLayerRoom[size_t(Layer::Front)]};
  return b;
}
constexpr Bands kBands = layOut();
static_assert(kBands.layer[size_t(Layer::Front)].first + kLayerRoom[size_t(Layer::Front)] <= layer::kStageLast + 1,
              "the stage's bands fit its depths");

Band phaseBand(Phase p) {
  if (p == Phase::None) return {layer::kStageFirst, 0};
  return kBands.phase[size_t(p)];
}

Band layerBand(Layer l) { return kBands.layer[size_t(l)]; }

int phaseDepth(Phase p) { return phaseBand(p).first; }
int layerDepth(Layer l) { return layerBand(l).first; }

void placeRosters(rt::Library& lib) {
  Registry& reg = registry();
  if (!reg.problems.empty()) throw std::runtime_error(reg.problems.front());

  // Every kind's symbols, each builder once (a family shares one).
  std::set<void (*)(rt::Library&)> built;
  for (const auto& [id, k] : reg.kinds)
    if (k.build && built.insert(k.build).second) k.build(lib);

  rt::Symbol& root = game::root(lib);
  std::vector<rt::Placement> out;
  // (frame, band) -> clips placed in that band on that frame; a row kept on
  // into later frames holds its depth on each of them.
  std::map<std::pair<int, int>, int> used;
  for (const auto& entry : reg.rosters) {
    // Named, not bound: the lambdas below capture it.
    const int frame = entry.first;
    const auto& roster = entry.second;
    Stage stage{.frame = frame, .touches = {}};
    for (const Row& row : roster.rows) {
      const Kind& k = kind(row.kind);
      if (!k.touch) continue;
      auto same = [&](const Touch& t) { return t.test == k.touch->test; };
      if (std::none_of(stage.touches.begin(), stage.touches.end(), same)) stage.touches.push_back(*k.touch);
    }
    std::stable_sort(stage.touches.begin(), stage.touches.end(),
                     [](const Touch& a, const Touch& b) { return a.rank < b.rank; });

    int last = frame;  // of the row being placed
    auto next = [&](Band band) {
      int n = 0;
      for (int f = frame; f <= last; ++f) n = std::max(n, used[{f, band.first}]);
      if (n >= band.size)
        throw std::runtime_error("frame " + std::to_string(frame) + " has more than " + std::to_string(band.size) +
                                 " clips in the band at depth " + std::to_string(band.first));
      for (int f = frame; f <= last; ++f) used[{f, band.first}] = n + 1;
      return band.first + n;
    };
    // A roster lists its rows from the top of the display list down, and a
    // frame creates its clips from the bottom up: placed from the last row,
    // the first row of each band sits highest in it, so it runs first.
    for (auto it = roster.rows.rbegin(); it != roster.rows.rend(); ++it) {
      const Row& row = *it;
      const Kind& k = kind(row.kind);
      if (!k.symbol) continue;  // a touch alone: its clip comes from elsewhere
      last = std::max(frame, row.through);
      rt::Transform tf{.x = row.x, .y = row.y, .xscale = row.xscale, .yscale = row.yscale, .rotation = row.rotation};
      if (row.box) {
        if (!k.box) throw std::runtime_error(std::string("kind ") + k.id + " has no box for a boxed row");
        tf = fit(*k.box, *row.box);
      }
      const Phase phase = row.phase.value_or(k.phase);
      std::string symbol = k.symbol;
      int depth;
      if (phase == Phase::None) {
        depth = next(layerBand(k.layer));
      } else {
        depth = next(phaseBand(phase));
        // Running ahead of the hero puts it over him; a picture that belongs
        // below him is drawn apart, in its own layer.
        if (depth > phaseBand(Phase::Hero).first && !drawnOverHero(k.layer)) {
          if (!k.picture)
            throw std::runtime_error(std::string("kind ") + k.id +
                                     " runs before the hero but has no picture to draw below him");
          out.push_back(
              {.depth = next(layerBand(k.layer)), .symbol = k.picture, .first = frame, .last = last, .tf = tf});
          symbol = transparentTwin(lib, symbol);
        }
      }
      rt::Handlers h = k.handlers ? k.handlers(row, stage) : rt::Handlers{};
      out.push_back({.depth = depth,
                     .name = row.name.name,
                     .symbol = symbol,
                     .first = frame,
                     .last = last,
                     .tf = tf,
                     .handlers = std::move(h)});
    }
  }
  // A frame creates its clips in increasing depth; keep the registration
  // order the same so the per-frame order holds either way.
  std::stable_sort(out.begin(), out.end(),
                   [](const rt::Placement& a, const rt::Placement& b) { return a.depth < b.depth; });
  for (auto& p : out) root.place(std::move(p));
}

}  // namespace game
