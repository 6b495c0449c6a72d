// Bounce walls: invisible bars along the stage edges and round the ledges.
// Frogs and drifting carriers have no bounce of their own; a wall that
// overlaps one writes a fresh drift number for it, every frame of contact,
// so a draw that does not turn it away is simply drawn again next frame.
//
// One family of kinds, one a stage. Each kind's symbol is a holder whose
// children are the bars, each bar placed so that its bounds are exactly its
// area in stage pixels, each running its own list of (target, assignment).
#include <string>
#include <vector>

#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"
#include "runtime/player.h"

namespace enemies {

namespace {

// The shapes of the assignments: random(n) + 1, 1 - random(n), -random(n),
// random(n), a fixed number, and a root number or its negative.
enum class Shape { RandomPlusOne, OneMinusRandom, MinusRandom, Random, Fixed, RootNumber, MinusRootNumber };

struct Rule {
  Shape shape;
  double n = 0;                      // the draw's bound, or the fixed value
  game::Var<double> bound{nullptr};  // a root number read each frame instead of n
};

struct Assignment {
  game::Inst target;         // path from the main timeline
  game::Var<double> number;  // root number it writes
  Rule rule;
};

struct Wall {
  game::Box area;  // its bounds in stage pixels
  std::vector<Assignment> list;
};

struct WallSet {
  const char* symbol;  // the holder a stage's row places
  std::vector<Wall> walls;
};

// The bar's drawing, as wall.svg's viewBox gives it.
constexpr const char* kWallArt = "enemies.art.wall";
constexpr double kBarWidth = 14, kBarHeight = 628.1;

constexpr game::Var<double> kWallDraw = game::var::kWallDraw;
constexpr game::Var<double> kWallDrawX = game::var::kWallDrawX;
constexpr game::Var<double> kWallFall = game::var::kWallFall;

// A root number read afresh each frame; without a value it counts as 0
// (and `dr` is also the banner's name, which must not be read as a number).
double rootNumber(const rt::Ref& root, game::Var<double> v) { return v.has(root) ? v.of(root) : 0; }

double draw(const rt::Ref& root, const Rule& r) {
  const double n = r.bound.name ? rootNumber(root, r.bound) : r.n;
  rt::Player& p = root.player();
  switch (r.shape) {
    case Shape::RandomPlusOne: return p.random(n) + 1;
    case Shape::OneMinusRandom: return 1 - p.random(n);
    case Shape::MinusRandom: return -p.random(n);
    case Shape::Random: return p.random(n);
    case Shape::Fixed: return r.n;
    case Shape::RootNumber: return n;
    case Shape::MinusRootNumber: return 0 - n;  // never -0
  }
  return 0;
}

// Rule builders, so the tables read like the rules.
constexpr Rule plus1(double n) { return {Shape::RandomPlusOne, n}; }
constexpr Rule oneMinus(double n) { return {Shape::OneMinusRandom, n}; }
constexpr Rule minusR(double n) { return {Shape::MinusRandom, n}; }
constexpr Rule randomR(double n) { return {Shape::Random, n}; }
constexpr Rule fixed(double v) { return {Shape::Fixed, v}; }
constexpr Rule plus1Of(game::Var<double> bound) { return {Shape::RandomPlusOne, 0, bound}; }
constexpr Rule oneMinusOf(game::Var<double> bound) { return {Shape::OneMinusRandom, 0, bound}; }
constexpr Rule minusROf(game::Var<double> bound) { return {Shape::MinusRandom, 0, bound}; }
constexpr Rule randomOf(game::Var<double> bound) { return {Shape::Random, 0, bound}; }
constexpr Rule rootOf(game::Var<double> name) { return {Shape::RootNumber, 0, name}; }
constexpr Rule minusRootOf(game::Var<double> name) { return {Shape::MinusRootNumber, 0, name}; }

using List = std::vector<Assignment>;

// The edges most stages share.
constexpr game::Box kLeftEdge{-15, -1, -113.2, 514.9};
constexpr game::Box kRightEdge{552, 566, -113.2, 514.9};
constexpr game::Box kFloor{-68.1, 604, 424.8, 438.8};
constexpr game::Box kCeiling{-61, 611.1, 37.5, 51.5};

std::vector<WallSet> makeSets() {
  // Stage 1: the frog of `s` alone; a ledge with its post.
  WallSet s1{"enemies.walls1", {}};
  s1.walls = {
      {{-11, 3, -113.2, 514.9}, {{game::inst::kFrogS, game::var::kFrogSX, plus1(7)}}},
      {{548, 562, -113.2, 514.9}, {{game::inst::kFrogS, game::var::kFrogSX, oneMinus(7)}}},
      {kFloor, {{game::inst::kFrogS, game::var::kFrogSY, oneMinus(5)}}},
      {kCeiling, {{game::inst::kFrogS, game::var::kFrogSY, plus1(5)}}},
      {{348.7, 633.9, 360.9, 374.9}, {{game::inst::kFrogS, game::var::kFrogSY, minusR(5)}}},    // ledge top
      {{350.5, 364.5, 365.1, 458.7}, {{game::inst::kFrogS, game::var::kFrogSX, oneMinus(7)}}},  // ledge post
  };

  // Stage 2: `s`, `z` and `b`; the ledge's top and underside turn like floor
  // and ceiling.
  const List down2 = {{game::inst::kFrogS, game::var::kFrogSY, oneMinus(5)},
                      {game::inst::kFrogZ, game::var::kFrogZY, fixed(-4)},
                      {game::inst::kCarrierB, game::var::kDriftBY, fixed(-4)},
                      {game::inst::kFrogB, game::var::kFrogBY, fixed(-4)}};
  const List up2 = {{game::inst::kFrogS, game::var::kFrogSY, plus1(5)},
                    {game::inst::kFrogZ, game::var::kFrogZY, plus1(4)},
                    {game::inst::kCarrierB, game::var::kDriftBY, fixed(4)},
                    {game::inst::kFrogB, game::var::kFrogBY, fixed(4)}};
  WallSet s2{"enemies.walls2", {}};
  s2.walls = {
      {kLeftEdge,
       {{game::inst::kFrogS, game::var::kFrogSX, plus1(8)},
        {game::inst::kFrogZ, game::var::kFrogZX, plus1(8)},
        {game::inst::kCarrierB, game::var::kDriftBX, plus1(7)},
        {game::inst::kFrogB, game::var::kFrogBX, plus1(8)}}},
      {kRightEdge,
       {{game::inst::kFrogS, game::var::kFrogSX, oneMinus(8)},
        {game::inst::kFrogZ, game::var::kFrogZX, oneMinus(8)},
        {game::inst::kCarrierB, game::var::kDriftBX, oneMinus(7)},
        {game::inst::kFrogB, game::var::kFrogBX, oneMinus(8)}}},
      {kFloor, down2},
      {{347.7, 472.1, 281.6, 295.6}, down2},  // ledge top
      {kCeiling, up2},
      {{350, 470.6, 297.3, 304.3}, up2},  // ledge underside
  };

  // Stage 3: `bq` and `a` with their frogs.
  const List down3 = {{game::inst::kCarrierBQ, game::var::kDriftBY, fixed(-4)},
                      {game::inst::kFrogBQ, game::var::kFrogBY, fixed(-4)},
                      {game::inst::kCarrierA, game::var::kDriftAY, fixed(-4)},
                      {game::inst::kFrog3, game::var::kFrog3Y, fixed(-3.5)},
                      {game::inst::kFrog4, game::var::kFrog4Y, fixed(-4)}};
  const List up3 = {{game::inst::kCarrierBQ, game::var::kDriftBY, fixed(4)},
                    {game::inst::kFrogBQ, game::var::kFrogBY, fixed(4)},
                    {game::inst::kCarrierA, game::var::kDriftAY, fixed(4)},
                    {game::inst::kFrog3, game::var::kFrog3Y, fixed(3)},
                    {game::inst::kFrog4, game::var::kFrog4Y, fixed(5)}};
  WallSet s3{"enemies.walls3", {}};
  s3.walls = {
      {{-12, 2, -113.2, 514.9},
       {{game::inst::kCarrierBQ, game::var::kDriftBX, plus1(4)},
        {game::inst::kFrogBQ, game::var::kFrogBX, plus1(8)},
        {game::inst::kCarrierA, game::var::kDriftAX, plus1(7)},
        {game::inst::kFrog3, game::var::kFrog3X, plus1(8)},
        {game::inst::kFrog4, game::var::kFrog4X, plus1(8)}}},
      {{550, 564, -113.2, 514.9},
       {{game::inst::kCarrierBQ, game::var::kDriftBX, oneMinus(5)},
        {game::inst::kFrogBQ, game::var::kFrogBX, oneMinus(8)},
        {game::inst::kCarrierA, game::var::kDriftAX, oneMinus(7)},
        {game::inst::kFrog3, game::var::kFrog3X, oneMinus(8)},
        {game::inst::kFrog4, game::var::kFrog4X, oneMinus(8)}}},
      {kFloor, down3},
      {{207.9, 346.1, 289.9, 303.9}, down3},  // ledge top
      {kCeiling, up3},
      {{211.9, 336.3, 303.9, 317.9}, up3},  // ledge underside
  };

  // Stage 4: `s`, `bq` and `a`; two ledges.
  const List down4 = {
      {game::inst::kFrogS, game::var::kFrogSY, minusR(5)},   {game::inst::kCarrierBQ, game::var::kDriftBY, fixed(-4)},
      {game::inst::kFrogBQ, game::var::kFrogBY, fixed(-4)},  {game::inst::kCarrierA, game::var::kDriftAY, fixed(-4)},
      {game::inst::kFrog3, game::var::kFrog3Y, fixed(-3.5)}, {game::inst::kFrog4, game::var::kFrog4Y, fixed(-4)}};
  const List up4 = {
      {game::inst::kFrogS, game::var::kFrogSY, randomR(5)}, {game::inst::kCarrierBQ, game::var::kDriftBY, fixed(4)},
      {game::inst::kFrogBQ, game::var::kFrogBY, fixed(4)},  {game::inst::kCarrierA, game::var::kDriftAY, fixed(4)},
      {game::inst::kFrog3, game::var::kFrog3Y, fixed(3)},   {game::inst::kFrog4, game::var::kFrog4Y, fixed(5)}};
  WallSet s4{"enemies.walls4", {}};
  s4.walls = {
      {kLeftEdge,
       {{game::inst::kFrogS, game::var::kFrogSX, plus1(8)},
        {game::inst::kCarrierBQ, game::var::kDriftBX, plus1(7)},
        {game::inst::kFrogBQ, game::var::kFrogBX, plus1(8)},
        {game::inst::kCarrierA, game::var::kDriftAX, plus1(7)},
        {game::inst::kFrog3, game::var::kFrog3X, plus1(8)},
        {game::inst::kFrog4, game::var::kFrog4X, plus1(8)}}},
      {{550, 564, -113.2, 514.9},
       {{game::inst::kFrogS, game::var::kFrogSX, oneMinus(8)},
        {game::inst::kCarrierBQ, game::var::kDriftBX, oneMinus(7)},
        {game::inst::kFrogBQ, game::var::kFrogBX, oneMinus(8)},
        {game::inst::kCarrierA, game::var::kDriftAX, oneMinus(7)},
        {game::inst::kFrog3, game::var::kFrog3X, oneMinus(8)},
        {game::inst::kFrog4, game::var::kFrog4X, oneMinus(8)}}},
      {kFloor, down4},
      {{24.7, 143.4, 308.1, 319.7}, down4},   // left ledge top
      {{353.7, 472.4, 363.5, 375.1}, down4},  // right ledge top
      {kCeiling, up4},
      {{25.9, 143.4, 319.8, 333.8}, up4},   // left ledge underside
      {{354.9, 472.4, 375.1, 389.1}, up4},  // right ledge underside
  };

  // Stage 5: the draws take their bounds from root numbers the time stop
  // changes, and every vertical speed is the root number `dr`.
  const List down5 = {{game::inst::kFrogS, game::var::kFrogSY, minusRootOf(kWallFall)},
                      {game::inst::kCarrierBQ, game::var::kDriftBY, minusRootOf(kWallFall)},
                      {game::inst::kFrogBQ, game::var::kFrogBY, minusRootOf(kWallFall)},
                      {game::inst::kCarrierA, game::var::kDriftAY, minusRootOf(kWallFall)},
                      {game::inst::kFrog3, game::var::kFrog3Y, minusRootOf(kWallFall)},
                      {game::inst::kFrog4, game::var::kFrog4Y, minusRootOf(kWallFall)}};
  const List up5 = {{game::inst::kFrogS, game::var::kFrogSY, rootOf(kWallFall)},
                    {game::inst::kCarrierBQ, game::var::kDriftBY, rootOf(kWallFall)},
                    {game::inst::kFrogBQ, game::var::kFrogBY, rootOf(kWallFall)},
                    {game::inst::kCarrierA, game::var::kDriftAY, rootOf(kWallFall)},
                    {game::inst::kFrog3, game::var::kFrog3Y, rootOf(kWallFall)},
                    {game::inst::kFrog4, game::var::kFrog4Y, rootOf(kWallFall)}};
  WallSet s5{"enemies.walls5", {}};
  s5.walls = {
      {{-11, 3, -115.2, 512.9},
       {{game::inst::kFrogS, game::var::kFrogSX, plus1Of(kWallDraw)},
        {game::inst::kCarrierBQ, game::var::kDriftBX, randomOf(kWallDraw)},
        {game::inst::kFrogBQ, game::var::kFrogBX, plus1Of(kWallDraw)},
        {game::inst::kCarrierA, game::var::kDriftAX, randomOf(kWallDraw)},
        {game::inst::kFrog3, game::var::kFrog3X, plus1Of(kWallDraw)},
        {game::inst::kFrog4, game::var::kFrog4X, plus1Of(kWallDrawX)}}},
      {{550, 564, -113.2, 514.9},
       {{game::inst::kFrogS, game::var::kFrogSX, oneMinusOf(kWallDraw)},
        {game::inst::kCarrierBQ, game::var::kDriftBX, minusROf(kWallDraw)},
        {game::inst::kFrogBQ, game::var::kFrogBX, oneMinusOf(kWallDraw)},
        {game::inst::kCarrierA, game::var::kDriftAX, minusROf(kWallDraw)},
        {game::inst::kFrog3, game::var::kFrog3X, oneMinusOf(kWallDraw)},
        {game::inst::kFrog4, game::var::kFrog4X, oneMinusOf(kWallDrawX)}}},
      {kFloor, down5},
      {{218.2, 344.4, 301.9, 309.4}, down5},  // ledge top
      {kCeiling, up5},
      {{223.3, 342.6, 309.4, 319.9}, up5},  // ledge underside
  };

  // Stage 6 on foot: the edges only, for `z` and `k`.
  WallSet s6{"enemies.walls6", {}};
  s6.walls = {
      {kLeftEdge,
       {{game::inst::kFrogZ, game::var::kFrogZX, plus1(8)}, {game::inst::kFrogK, game::var::kFrogKX, plus1(8)}}},
      {kRightEdge,
       {{game::inst::kFrogZ, game::var::kFrogZX, oneMinus(8)}, {game::inst::kFrogK, game::var::kFrogKX, oneMinus(8)}}},
      {kFloor,
       {{game::inst::kFrogZ, game::var::kFrogZY, fixed(-4)}, {game::inst::kFrogK, game::var::kFrogKY, oneMinus(4)}}},
      {kCeiling,
       {{game::inst::kFrogZ, game::var::kFrogZY, plus1(4)}, {game::inst::kFrogK, game::var::kFrogKY, plus1(4)}}},
  };

  // The final stage: the whole frog holders v1..v8; holder i drifts by
  // q(2i-1), q(2i). The odd holders bounce lower at ceiling and floor.
  WallSet s7{"enemies.walls7", {}};
  List left, right, ceiling, floor;
  for (int i = 1; i <= 8; ++i) {
    const game::Inst v = game::inst::kFrogHolders[i - 1];
    const game::Var<double> qx = game::var::kHolderDrift[i - 1][0], qy = game::var::kHolderDrift[i - 1][1];
    const double across = i % 2 ? 5 : 6;
    left.push_back({v, qx, plus1(8)});
    right.push_back({v, qx, oneMinus(i == 6 ? 5 : 8)});
    ceiling.push_back({v, qy, plus1(across)});
    floor.push_back({v, qy, oneMinus(across)});
  }
  s7.walls = {
      {{5.5, 19.5, -72, 556.1}, left},
      {{548, 562, -113.2, 514.9}, right},
      {kCeiling, ceiling},
      {{0, 672.1, 428.3, 442.3}, floor},
  };
  return {s1, s2, s3, s4, s5, s6, s7};
}

const std::vector<WallSet>& wallSets() {
  static const std::vector<WallSet> sets = makeSets();
  return sets;
}

void turn(const rt::Ref& wall, const std::vector<Assignment>& list) {
  rt::Ref root = wall.root();
  for (const Assignment& a : list) {
    // Targets come and go with their carriers' frames; an absent or empty
    // one overlaps nothing.
    if (wall.hitTest(game::findPart(root, a.target))) a.number.set(root, draw(root, a.rule));
  }
}

void build(rt::Library& lib) {
  lib.drawing(kWallArt, "enemies/wall");
  // The bar itself, the same for every wall: only its bounds matter.
  lib.clip("enemies.wallBar", 1).place({.depth = 1, .symbol = kWallArt, .tf = {.alpha = game::kHiddenAlpha}});
  for (const WallSet& set : wallSets()) {
    rt::Symbol& holder = lib.clip(set.symbol, 1);
    int depth = 1;
    for (const Wall& w : set.walls) {
      rt::Placement p{.depth = depth++,
                      .symbol = "enemies.wallBar",
                      .tf = {.x = w.area.x0,
                             .y = w.area.y0,
                             .xscale = 100 * (w.area.x1 - w.area.x0) / kBarWidth,
                             .yscale = 100 * (w.area.y1 - w.area.y0) / kBarHeight}};
      p.handlers.enterFrame = [list = &w.list](rt::Ref self) { turn(self, *list); };
      holder.place(std::move(p));
    }
  }
}

// The walls only write root numbers and never touch the hero, so they run
// with the pushers, after the platforms have settled him.
constexpr game::Kind kind(const char* id, const char* symbol) {
  return {.id = id, .build = build, .symbol = symbol, .phase = game::Phase::AfterBlocks};
}

std::vector<game::Kind> family() {
  static const char* const ids[][2] = {{"walls1", "enemies.walls1"}, {"walls2", "enemies.walls2"},
                                       {"walls3", "enemies.walls3"}, {"walls4", "enemies.walls4"},
                                       {"walls5", "enemies.walls5"}, {"walls6", "enemies.walls6"},
                                       {"walls7", "enemies.walls7"}};
  std::vector<game::Kind> out;
  for (auto& [id, symbol] : ids) out.push_back(kind(id, symbol));
  return out;
}
GAME_KINDS(family());

}  // namespace

}  // namespace enemies
