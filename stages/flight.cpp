// The spaceship flight on its own frame: the ship the arrow keys steer, its
// bobbing body with the hero aboard, its ram and its hull's tally, the four
// edges that push it back onto the stage, the two scrolling background
// strips and the smoke the ship leaves behind. The formation at the end of
// the course is in formation.cpp.
#include "stages/flight.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "enemies/parts.h"
#include "game/flow.h"
#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"
#include "game/timeline.h"
#include "player/hero.h"
#include "runtime/keycodes.h"
#include "runtime/player.h"

namespace stages {

namespace {

constexpr double kStartSpeed = 4;
constexpr double kBodyBob = 15;
constexpr const char* kPuff = "shp";      // the puff's linkage
constexpr uint32_t kPuffGrey = 11184810;  // 170 for red, green and blue
constexpr game::Var<double> kPuffStarted{"started"};
// Each puff is named by its serial: `s1`, `s2`, ...
std::string puffName(int serial) { return "s" + std::to_string(serial); }

constexpr int kRamOut = 16;   // the ram's loop starts here, once it is out
constexpr int kRamLoop = 25;  // ...and its last frame goes back there
constexpr int kHullPictures = 15;

// The front weapon: nothing until it is played, then a glowing ram that
// grows out of the nose and pulses there.
void buildRam(rt::Library& lib) {
  lib.drawing("flight.art.ram", "flight/ram");
  lib.drawing("flight.art.ramGlow", "flight/ram_glow");
  rt::Symbol& glow = lib.clip("flight.ram", kRamLoop);
  glow.script(kRamLoop, [](rt::Ref self) { self.gotoAndPlay(kRamOut); });
  glow.place({.depth = 1,
              .symbol = "flight.art.ram",
              .last = kRamLoop,
              .keys = {{1, {.xscale = 10, .alpha = 40}}, {kRamOut - 1, {}}}});
  glow.place({.depth = 2,
              .symbol = "flight.art.ramGlow",
              .first = kRamOut,
              .last = kRamLoop,
              .keys = {{kRamOut, {.alpha = 20}}, {kRamOut + 5, {}}, {kRamLoop, {.alpha = 30}}}});
  rt::Symbol& ram = lib.clip("flight.qeldaron", 2);
  ram.stopEveryFrame();
  ram.place({.depth = 1, .name = "ram", .symbol = "flight.ram", .first = 2, .last = 2});
}

// The hull picture: a row of lamps on the flank, one more lit for every
// frog the ram has broken; each picture holds until the next play().
void buildHullPicture(rt::Library& lib) {
  lib.drawing("flight.art.sakPanel", "flight/sak_panel");
  lib.drawing("flight.art.sakLamp", "flight/sak_lamp");
  rt::Symbol& sak = lib.clip("flight.sak", kHullPictures);
  sak.stopEveryFrame();
  sak.place({.depth = 1, .symbol = "flight.art.sakPanel", .last = kHullPictures});
  for (int lamp = 1; lamp < kHullPictures; ++lamp)
    sak.place({.depth = 1 + lamp,
               .symbol = "flight.art.sakLamp",
               .first = lamp + 1,
               .last = kHullPictures,
               .tf = {.x = 5.0 * lamp}});
}

void buildShip(rt::Library& lib) {
  lib.drawing("flight.art.ship", "flight/ship");
  lib.drawing("flight.art.pilot", "flight/pilot");
  buildRam(lib);
  buildHullPicture(lib);
  // The body: frame 1 with the hero aboard, frame 2 the ship he has left.
  // The hull `spaceship2` holds the zone `zarbe` the mines test.
  lib.drawing("flight.art.zarbe", "", rt::Rect::of(0, 132, 44, 86));
  rt::Symbol& hull = lib.clip("flight.hull", 1);
  hull.place({.depth = 1, .name = "zarbe", .symbol = "flight.art.zarbe"});
  hull.place({.depth = 2, .name = "sak", .symbol = "flight.sak", .tf = {.x = 22, .y = 66}});
  lib.clip("flight.pilot", 1).place({.depth = 1, .symbol = "flight.art.pilot"});
  rt::Symbol& body = lib.clip("flight.mooo", 2);
  body.stopEveryFrame();
  body.place({.depth = 1, .symbol = "flight.art.ship", .last = 2});
  body.place({.depth = 2, .name = "spaceship2", .symbol = "flight.hull", .last = 2});
  body.place({.depth = 3,
              .name = "circle",
              .symbol = "flight.pilot",
              .tf = {.x = 68, .y = 44},
              .handlers = hero::pilotHandlers()});
  body.place({.depth = 4, .name = "qeldaron", .symbol = "flight.qeldaron", .last = 2, .tf = {.x = 129.2, .y = 59.7}});
  lib.clip("flight.spaceship", 1)
      .place({.depth = 1,
              .name = "mooo",
              .symbol = "flight.mooo",
              .tf = {.y = -73},
              .handlers = enemies::swing(kBodyBob)});

  lib.drawing("flight.art.edge", "stage/pusher");
  lib.clip("flight.edge", 1).place({.depth = 1, .symbol = "flight.art.edge", .tf = {.alpha = game::kHiddenAlpha}});

  lib.drawing("flight.art.puff", "flight/puff");
  lib.clip("flight.puff", 1).place({.depth = 1, .symbol = "flight.art.puff"});
  lib.linkage(kPuff, "flight.puff");
}

// One direction a frame, the first held key in this order winning.
void steer(rt::Ref self) {
  namespace key = rt::key;
  const rt::Player& p = self.player();
  const double v = game::clipVar::kStep.of(self);
  if (p.keyIsDown(key::kRight))
    self.setX(self.x() + v);
  else if (p.keyIsDown(key::kLeft))
    self.setX(self.x() - v);
  else if (p.keyIsDown(key::kUp))
    self.setY(self.y() - v);
  else if (p.keyIsDown(key::kDown))
    self.setY(self.y() + v);
}

rt::Handlers shipHandlers(const game::Row&, const game::Stage&) {
  return {.load = [](rt::Ref self) { game::clipVar::kStep.set(self, kStartSpeed); }, .enterFrame = steer};
}

// An edge moves the ship by (dx, dy) on every frame it touches it.
rt::Handlers edgeHandlers(const game::Row& row, const game::Stage&) {
  rt::Handlers h;
  h.enterFrame = pushShip(row.params.get(game::param::kDx), row.params.get(game::param::kDy));
  return h;
}

// --- the background strips -----------------------------------------------------

struct StripKind {
  const char* id;
  const char* symbol;
  const char* art;
  const Strip* strip;
  game::Inst copy{nullptr};  // the leading strip's copy; none for the copy itself
};
constexpr StripKind kStrips[] = {
    {"farStrip", "flight.farStrip", "flight/far_strip", &kFarStrip, game::inst::kFarStripCopy},
    {"farStripCopy", "flight.farStrip", "flight/far_strip", &kFarStrip},
    {"nearStrip", "flight.nearStrip", "flight/near_strip", &kNearStrip, game::inst::kNearStripCopy},
    {"nearStripCopy", "flight.nearStrip", "flight/near_strip", &kNearStrip},
};

const StripKind& stripOf(const game::Row& row) {
  for (const StripKind& k : kStrips)
    if (std::string_view(k.id) == row.kind) return k;
  return kStrips[0];
}

void buildStrips(rt::Library& lib) {
  for (const StripKind& k : kStrips) {
    if (lib.find(k.symbol)) continue;  // the copy shares its leader's picture
    const std::string art = std::string(k.symbol) + ".art";
    lib.drawing(art, k.art);
    lib.clip(k.symbol, 1).place({.depth = 1, .symbol = art});
  }
}

rt::Handlers stripHandlers(const game::Row& row, const game::Stage&) {
  const StripKind& k = stripOf(row);
  rt::Handlers h;
  if (!k.copy.name) return h;
  // The copy always sits just left of its leader, at its height.
  auto follow = [&k](const rt::Ref& self) {
    rt::Ref copy = game::findPart(self.parent(), k.copy);
    copy.setX(self.x() - k.strip->width);
    copy.setY(self.y());
  };
  h.load = follow;
  h.enterFrame = [&k, follow](rt::Ref self) {
    self.setX(stripStep(*k.strip, self.x()));
    follow(self);
  };
  return h;
}

std::vector<game::Kind> strips() {
  std::vector<game::Kind> out;
  for (const StripKind& k : kStrips)
    out.push_back({.id = k.id,
                   .build = buildStrips,
                   .symbol = k.symbol,
                   .layer = game::Layer::Backdrop,
                   .handlers = stripHandlers});
  return out;
}

// --- the sky -------------------------------------------------------------------

// The sky stays put while the hills scroll over it: the night, the moon,
// thin clouds and faint stars in one drawing under both strips (so that
// wherever a strip leaves a pixel bare the sky shows there, never the
// black behind the stage), and a few brighter stars that twinkle on a loop
// of their own, each at its own point of the loop.
constexpr int kTwinkleLoop = 90;
struct Twinkle {
  double x, y, scale;
  int peak;  // the frame of the loop it shines brightest on
};
constexpr Twinkle kTwinkles[] = {
    {38, 70, 90, 8},    {122, 138, 70, 52}, {176, 58, 100, 30}, {248, 112, 65, 74}, {300, 64, 85, 18},
    {352, 182, 60, 62}, {396, 52, 75, 40},  {528, 78, 95, 84},  {512, 196, 60, 26}, {84, 206, 70, 46},
};

// Its alpha on frame f of the loop: bright at its peak, faint half a loop
// away, in a straight line between, so the loop wraps without a jump.
double twinkleAlpha(const Twinkle& t, int f) {
  const int half = kTwinkleLoop / 2;
  int d = (f - t.peak) % kTwinkleLoop;
  if (d < 0) d += kTwinkleLoop;
  const int away = d > half ? kTwinkleLoop - d : d;
  return 100 - 80.0 * away / half;
}

void buildSky(rt::Library& lib) {
  lib.drawing("flight.art.sky", "flight/sky");
  lib.drawing("flight.art.twinkle", "flight/twinkle");
  rt::Symbol& sky = lib.clip("flight.sky", kTwinkleLoop);
  sky.place({.depth = 1, .symbol = "flight.art.sky", .last = kTwinkleLoop});
  int depth = 2;
  for (const Twinkle& t : kTwinkles) {
    const rt::Transform at{.x = t.x, .y = t.y, .xscale = t.scale, .yscale = t.scale};
    // Keys on the loop's ends and on the two turns between them.
    std::vector<int> frames = {1, kTwinkleLoop};
    for (int turn : {t.peak, t.peak + kTwinkleLoop / 2}) {
      const int f = (turn - 1) % kTwinkleLoop + 1;
      if (f != 1 && f != kTwinkleLoop) frames.push_back(f);
    }
    std::sort(frames.begin(), frames.end());
    std::vector<rt::Keyframe> keys;
    for (int f : frames) {
      rt::Transform tf = at;
      tf.alpha = twinkleAlpha(t, f);
      keys.push_back({f, tf});
    }
    sky.place({.depth = depth++, .symbol = "flight.art.twinkle", .last = kTwinkleLoop, .keys = std::move(keys)});
  }
}

GAME_KIND(game::Kind{.id = "flightSky", .build = buildSky, .symbol = "flight.sky", .layer = game::Layer::Backdrop});

// --- the smoke -----------------------------------------------------------------

void puffFrame(rt::Ref self) {
  rt::Player& p = self.player();
  if (!kPuffStarted.has(self)) {
    kPuffStarted.set(self, 1);
    self.setAlpha(game::prop::kAlpha.of(self) - 1.5);
    game::prop::kXScale.set(self, game::prop::kXScale.of(self) - 1);
    game::prop::kYScale.set(self, game::prop::kYScale.of(self) - 1);
    return;
  }
  self.setX(self.x() - (2 + p.random(5)));
  const int rise = p.random(5);
  self.setY(p.random(2) == 0 ? self.y() + rise : self.y() - rise);
  const int grow = p.random(10);
  game::prop::kXScale.set(self, game::prop::kXScale.of(self) + grow);
  game::prop::kYScale.set(self, game::prop::kYScale.of(self) + grow);
  if (game::prop::kAlpha.of(self) < 5)
    self.remove();
  else
    self.setAlpha(game::prop::kAlpha.of(self) - 3);
}

void makePuff(rt::Ref root) {
  if (!game::var::kSmokeOn.of(root)) return;
  // No ship, no smoke: a run that ended in the flight leaves the smoke on.
  rt::Ref ship = game::find(root, game::inst::kShip);
  if (!ship) return;
  double serial = game::var::kPuffSerial.of(root);
  if (std::isnan(serial)) serial = 0;  // unset counts as 0
  const int i = int(serial) + 1;
  game::var::kPuffSerial.set(root, i);
  // A depth whose last puff still drifts is left to it.
  if (root.child(puffName(i - game::layer::kSmokeDepths))) return;
  rt::Ref puff = root.attach(kPuff, puffName(i), game::layer::kSmokeFirst + i % game::layer::kSmokeDepths);
  if (!puff) return;
  puff.setX(ship.x());
  puff.setY(ship.y());
  puff.setRGB(kPuffGrey);
  const int scale = 90 + root.player().random(20);
  game::prop::kXScale.set(puff, scale);
  game::prop::kYScale.set(puff, scale);
  puff.setOnEnterFrame(puffFrame);
}

GAME_KIND(game::Kind{.id = "spaceship",
                     .build = buildShip,
                     .symbol = "flight.spaceship",
                     .phase = game::Phase::Hero,
                     .handlers = shipHandlers});
GAME_KIND(game::Kind{.id = "shipEdge",
                     .build = buildShip,
                     .symbol = "flight.edge",
                     .phase = game::Phase::AfterBlocks,
                     .handlers = edgeHandlers,
                     .box = rt::Rect::of(0, 48, 0, 120)});
GAME_KINDS(strips());

}  // namespace

rt::Script pushShip(double dx, double dy) {
  return [dx, dy](rt::Ref self) {
    rt::Ref ship = game::find(self.root(), game::inst::kShip);
    if (!ship || !self.hitTest(ship)) return;
    ship.setX(ship.x() + dx);
    ship.setY(ship.y() + dy);
  };
}

double stripStep(const Strip& s, double x) {
  const double d = (s.width - 300) / 2;  // where the leader and its copy swap
  x -= s.step;
  if (x < -d) x += s.width;
  if (x - s.width > -d) x -= s.width;
  return x;
}

void defineSmoke(const rt::Ref& root) { game::defineFunction(root, game::var::kMakeSmoke, makePuff); }

GAME_ROSTER(game::Roster{
    game::kFlight,
    {
        // Hurt and wrecked as on foot.
        {.kind = "deathCloud", .name = game::inst::kDeathCloud, .x = -200, .y = -200},
        {.kind = "hurtBurst", .name = game::inst::kHurtBurst, .x = -100, .y = -100, .xscale = 18.9, .yscale = 19.2},
        {.kind = "redGlow", .name = game::inst::kRedGlow},
        {.kind = "hurt", .name = game::inst::kHurt},
        {.kind = "flightFade", .name = game::inst::kFlightFade},
        {.kind = "wellDone", .name = game::inst::kWellDone, .y = 190},
        {.kind = "killAll", .name = game::inst::kKillAll, .y = 190},
        // The formation and its end; the goal line tests before the
        // formation moves on, as the row above it in their phase.
        {.kind = "goalTimer", .name = game::inst::kGoalTimer, .x = -300, .y = -300},
        {.kind = "goalLine", .name = game::inst::kGoalLine, .x = -2599.6},
        {.kind = "formation", .name = game::inst::kFormation, .x = 1205},
        {.kind = "shipEdge", .box = game::Box{-200, 750, 448, 460}, .params = {{game::param::kDy, -10}}},
        {.kind = "shipEdge", .box = game::Box{554, 566, -200, 650}, .params = {{game::param::kDx, -10}}},
        {.kind = "shipEdge", .box = game::Box{-200, 750, 16, 28}, .params = {{game::param::kDy, 10}}},
        {.kind = "shipEdge", .box = game::Box{-60, -48, -200, 650}, .params = {{game::param::kDx, 10}}},
        {.kind = "spaceship", .name = game::inst::kShip, .x = 29.2, .y = 258.6},
        {.kind = "guns", .name = game::inst::kGuns},
        {.kind = "maze", .name = game::inst::kMaze},
        {.kind = "beam", .name = game::inst::kBeam},
        {.kind = "mineField", .name = game::inst::kMineField},
        {.kind = "nearStrip", .name = game::inst::kNearStrip, .y = 167.9},
        {.kind = "nearStripCopy", .name = game::inst::kNearStripCopy},
        {.kind = "farStrip", .name = game::inst::kFarStrip, .y = 131.6},
        {.kind = "farStripCopy", .name = game::inst::kFarStripCopy},
        {.kind = "flightSky"},
    }});

}  // namespace stages
