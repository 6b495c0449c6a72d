// The flight's laser battery `las`: ten turrets on the strip `lase`, hung
// from the top of the stage or standing on its bottom, each firing its beam
// `gun` for nine frames of its loop; a turret's lamp glows the three frames
// before. With the battery come the ship-speed and health pick-ups. Played
// by the beam's end, the strip scrolls in from frame 2 and is gone from
// 1132; frame 1160 sets the frog formation going with the ship's ram out
// and sends a second health pick-up in, and 1161 calls "KILL  ALL  THE
// FROGS".
#include <string>

#include "game/kind.h"
#include "game/names.h"
#include "stages/sparkle.h"

namespace stages {

namespace {

using namespace game;

constexpr int kBatteryFrames = 1161;
constexpr int kBatteryGone = 1132;
constexpr int kRelease = 1160;
constexpr double kBatteryStep = 3.2;  // pixels a frame to the left
constexpr double kBatteryStartX = 570;
constexpr double kTopMount = 40;  // just below the HUD
constexpr double kBottomMount = 450;
constexpr double kFormationRelease = 5;  // the formation's pixels a frame
constexpr int kChargeFrames = 3;         // the lamp's warning before a beam

// A gun's loop and the frames of it that show the beam.
struct Loop {
  const char* symbol;
  int frames, beamFirst, beamLast;
};
constexpr Loop kShort{"flight.gun32", 32, 10, 18};
constexpr Loop kMedium{"flight.gun45", 45, 2, 10};
constexpr Loop kLong{"flight.gun52", 52, 16, 24};

std::string turretSymbol(const Loop& l) { return std::string(l.symbol) + ".turret"; }

struct Turret {
  const char* name;
  double x;  // along the strip
  bool top;  // hung from the top; otherwise standing on the bottom
  const Loop* loop;
};
// Top and bottom mostly alternate, so the ship weaves between them.
constexpr Turret kTurrets[] = {
    {"laser", 60, true, &kShort},      {"laser2", 350, false, &kMedium}, {"laser3", 640, true, &kShort},
    {"laser4", 930, false, &kMedium},  {"laser5", 1220, false, &kLong},  {"laser6", 1510, true, &kShort},
    {"laser7", 1800, false, &kMedium}, {"laser8", 2090, true, &kMedium}, {"laser9", 2380, true, &kShort},
    {"laser10", 2670, false, &kShort},
};

// A gun is its beam alone, so its box is empty between shots; the turret
// around it plays the same loop and lights its lamp before each beam.
void buildLoop(rt::Library& lib, const Loop& l) {
  rt::Symbol& gun = lib.clip(l.symbol, l.frames);
  gun.place({.depth = 1, .symbol = "flight.art.gunBeam", .first = l.beamFirst, .last = l.beamLast});
  rt::Symbol& turret = lib.clip(turretSymbol(l), l.frames);
  turret.place({.depth = 1, .symbol = "flight.art.turret", .last = l.frames});
  for (int k = 1; k <= kChargeFrames; ++k) {
    const int f = (l.beamFirst - 1 - k + l.frames) % l.frames + 1;
    turret.place({.depth = 2, .symbol = "flight.art.gunCharge", .first = f, .last = f});
  }
  turret.place({.depth = 3, .name = "gun", .symbol = l.symbol, .last = l.frames});
}

// --- the pick-ups ------------------------------------------------------------------

struct Pickup {
  const char* symbol;
  const char* art;
  double step;  // pixels a frame to the left
  void (*effect)(rt::Ref root);
};

void faster(rt::Ref root) { clipVar::kStep.set(findPart(root, inst::kShip), 8); }
void refill(rt::Ref root) { find(root, inst::kLifeBar).gotoAndStop(1); }

constexpr Pickup kSpeedPickup{"flight.pavo", "flight/pickup_speed", 6, faster};
constexpr Pickup kHealthPickup{"flight.pavofan", "flight/pickup_health", 4, refill};

void buildPickup(rt::Library& lib, const Pickup& p) {
  const std::string art = std::string(p.symbol) + ".art", item = std::string(p.symbol) + ".item";
  lib.drawing(art, p.art);
  // Frame 1 the item, frame 2 its sparkles: once taken its box is gone.
  rt::Symbol& it = lib.clip(item, 2);
  it.stopEveryFrame();
  it.place({.depth = 1, .symbol = art});
  const double at[3][2] = {{-14, -4}, {13, -6}, {0, 8}};
  for (int i = 0; i < 3; ++i)
    it.place({.depth = 2 + i, .symbol = kSparkle, .first = 2, .last = 2, .tf = {.x = at[i][0], .y = at[i][1]}});
  lib.clip(p.symbol, 1).place({.depth = 1, .name = inst::kPickupItem.name, .symbol = item});
}

// The holder moves itself; the pilot takes the item on its first touch. The
// pilot leaves the ship with the hero, so he is looked up quietly.
rt::Handlers pickupHandlers(const Pickup& p) {
  return {.enterFrame = [&p](rt::Ref self) {
    self.setX(self.x() - p.step);
    rt::Ref item = findPart(self, inst::kPickupItem);
    if (item.currentFrame() != 1) return;
    rt::Ref root = self.root();
    if (!item.hitTest(findPart(root, inst::kPilot))) return;
    p.effect(root);
    item.gotoAndStop(2);
  }};
}

// The formation and the ram are the ship's and the formation's own; the
// battery only sets them going.
void release(rt::Ref self) {
  rt::Ref root = self.root();
  var::kFormationSpeed.set(root, kFormationRelease);
  findPart(root, inst::kFormation).gotoAndStop(2);
  findPart(root, inst::kFrontWeapon).play();
}

void build(rt::Library& lib) {
  buildSparkle(lib);
  lib.drawing("flight.art.turret", "flight/turret");
  lib.drawing("flight.art.gunCharge", "flight/gun_charge");
  lib.drawing("flight.art.gunBeam", "flight/gun_beam");
  for (const Loop* l : {&kShort, &kMedium, &kLong}) buildLoop(lib, *l);

  rt::Symbol& lase = lib.clip("flight.lase", 1);
  int depth = 1;
  for (const Turret& t : kTurrets)
    lase.place({.depth = depth++,
                .name = t.name,
                .symbol = turretSymbol(*t.loop),
                .tf = {.x = t.x, .y = t.top ? kTopMount : kBottomMount, .yscale = t.top ? 100.0 : -100.0}});

  buildPickup(lib, kSpeedPickup);
  buildPickup(lib, kHealthPickup);

  rt::Symbol& las = lib.clip("flight.las", kBatteryFrames);
  las.script(1, [](rt::Ref self) { self.stop(); });
  las.script(kRelease, release);
  las.script(kBatteryFrames, [](rt::Ref self) {
    self.stop();
    findPart(self.root(), inst::kKillAll).play();
  });
  las.place({.depth = 1,
             .name = "lase",
             .symbol = "flight.lase",
             .first = 2,
             .last = kBatteryGone - 1,
             .keys = {{2, {.x = kBatteryStartX}},
                      {kBatteryGone - 1, {.x = kBatteryStartX - kBatteryStep * (kBatteryGone - 3)}}}});
  las.place({.depth = 2,
             .name = inst::kShipSpeedPickup.name,
             .symbol = kSpeedPickup.symbol,
             .first = 2,
             .last = kBatteryFrames,
             .tf = {.x = 732.4, .y = 199.2},
             .handlers = pickupHandlers(kSpeedPickup)});
  las.place({.depth = 3,
             .name = inst::kHealthPickup.name,
             .symbol = kHealthPickup.symbol,
             .first = 2,
             .last = kRelease - 1,
             .tf = {.x = 538.9, .y = 322.1},
             .handlers = pickupHandlers(kHealthPickup)});
  // The second health pick-up, a new instance under the same name.
  las.place({.depth = 4,
             .name = inst::kHealthPickup.name,
             .symbol = kHealthPickup.symbol,
             .first = kRelease,
             .last = kBatteryFrames,
             .tf = {.x = 643.5, .y = 98.1},
             .handlers = pickupHandlers(kHealthPickup)});
}

// Its pick-ups test the pilot after the ship has steered.
GAME_KIND(Kind{.id = "guns", .build = build, .symbol = "flight.las", .phase = Phase::Items});

}  // namespace

}  // namespace stages
