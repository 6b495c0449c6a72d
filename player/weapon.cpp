// The helmet gun: the weapon holder `mc` (only in the "stand" pose), its
// nested gun clips, the bullet template `laser` with its probe `mm`, the
// space-bar trigger and the out-of-ammunition sign.
#include <string>

#include "enemies/hits.h"
#include "game/kind.h"
#include "game/names.h"
#include "player/parts.h"
#include "runtime/keycodes.h"
#include "runtime/player.h"

namespace hero {

namespace {

using namespace game;

// The gun's own variables.
constexpr Var<double> kShotsOut = clipVar::kShotsOut;
constexpr Var<double> kMostShots{"maxLasers"};
constexpr Var<double> kNextDepth{"depthCounter"};  // also the next bullet's name suffix
constexpr Var<double> kBulletSpeed{"laserMoveSpeed"};
constexpr Var<rt::Sound> kShotSound{"shotSound"};  // the gun's shot, kept while it plays
constexpr Inst kShotKick{"as0.as2.asxx"};          // the barrel's recoil as a shot leaves

// Takes a shot off the gun's count; nothing when the gun is missing (it
// exists only in the standing pose).
void shotGone(const rt::Ref& root) {
  rt::Ref gun = findPart(root, inst::kGun);
  kShotsOut.set(gun, kShotsOut.of(gun) - 1);
}

void weaponLoad(rt::Ref self) {
  // The first time on a stage this sends the template to its empty frame,
  // whose script arms the gun.
  find(self.root(), inst::kBullet).gotoAndStop(3);
  kShotsOut.set(self, 1);
  kMostShots.set(self, 1);
  kNextDepth.set(self, 1);
}

void weaponEachFrame(rt::Ref self) {
  rt::Ref root = self.root();
  bool space = self.player().keyIsDown(rt::key::kSpace);
  bool counter = kShotsOut.of(self) <= kMostShots.of(self);
  bool ammo = var::kAmmo.of(root) >= 1;
  bool allowed = var::kFireAllowed.of(root);
  bool armed = var::kArmed.of(root);
  if (!(space && counter && ammo && allowed && armed)) return;

  kShotsOut.set(self, kShotsOut.of(self) + 1);
  double d = kNextDepth.of(self);
  rt::Ref bullet = find(root, inst::kBullet).duplicate(std::string(inst::kBullet.name) + rt::formatNumber(d), int(d));
  bullet.gotoAndPlay(1);
  findPart(self, kShotKick).gotoAndPlay(22);
  var::kAmmo.set(root, var::kAmmo.of(root) - 1);
  kNextDepth.set(self, d + 1);
  var::kArmed.set(root, false);
  if (kNextDepth.of(self) > kMostShots.of(self)) kNextDepth.set(self, 1);
}

bool isTemplate(const rt::Ref& self) { return rt::foldCase(game::prop::kName.of(self)) == inst::kBullet.name; }

void bulletLoad(rt::Ref self, double fixedSpeed) {
  if (isTemplate(self)) return;  // the template stays parked off the stage
  rt::Ref root = self.root();
  kBulletSpeed.set(self, fixedSpeed > 0 ? rt::Value(fixedSpeed) : var::kBulletSpeed.value(root));
  rt::Ref h = find(root, inst::kHero);
  self.setX(h.x());
  self.setY(h.y() - 30);
}

void bulletEachFrame(rt::Ref self) {
  if (isTemplate(self)) return;
  rt::Ref root = self.root();
  self.setY(self.y() - kBulletSpeed.of(self));
  if (self.y() < 0) {
    shotGone(root);
    var::kArmed.set(root, true);
    self.remove();
    var::kBulletOut.set(root, false);
  }
  // Spent (struck something): re-arm on every frame it spends there.
  if (self.valid() && self.currentFrame() == self.totalFrames()) {
    shotGone(root);
    var::kBulletOut.set(root, false);
    var::kArmed.set(root, true);
  }
}

void buildGun(rt::Library& lib) {
  lib.drawing("hero.cannon", "hero/cannon");
  lib.drawing("hero.collar", "hero/collar");
  lib.drawing("hero.burst", "hero/burst");

  // Frames 1-21 sway (21 goes back to 1), 22-32 recoil, then the clip wraps
  // and sways again.
  rt::Symbol& asxx = lib.clip("hero.asxx", 32);
  asxx.place({.depth = 1,
              .symbol = "hero.cannon",
              .last = 32,
              .keys = {{1, {}},
                       {6, {.rotation = 4}},
                       {11, {}},
                       {16, {.rotation = -4}},
                       {21, {}},
                       {22, {.y = 4.5}},
                       {25, {.y = 3}},
                       {32, {}}}});
  asxx.place({.depth = 2,
              .symbol = "hero.burst",
              .first = 22,
              .last = 25,
              .keys = {{22, {}}, {25, {.y = -1.5, .xscale = 115, .yscale = 115, .alpha = 35}}}});
  asxx.script(21, [](rt::Ref self) { self.gotoAndPlay(1); });
  asxx.script(22, [](rt::Ref self) {
    auto s = self.player().newSound();
    s->attachSound("shot");
    s->start();
    kShotSound.set(self, s);
  });

  // The collar the gun sits in: it follows the sway a little and takes the
  // kick on a space-bar press.
  rt::Symbol& as4 = lib.clip("hero.as4", 32);
  as4.place({.depth = 1,
             .symbol = "hero.collar",
             .last = 32,
             .keys = {{1, {}},
                      {6, {.rotation = 1.5}},
                      {11, {}},
                      {16, {.rotation = -1.5}},
                      {21, {}},
                      {22, {.y = 2}},
                      {27, {.y = 0.5}},
                      {32, {}}}});
  as4.script(21, [](rt::Ref self) { self.gotoAndPlay(1); });

  rt::Symbol& as2 = lib.clip("hero.as2", 1);
  as2.place({.depth = 1, .name = "asxx", .symbol = "hero.asxx"});
  as2.place({.depth = 2, .name = "as4", .symbol = "hero.as4"});
  lib.clip("hero.as0", 1).place({.depth = 1, .name = "as2", .symbol = "hero.as2"});
  lib.clip("hero.mc", 1).place({.depth = 1, .name = "as0", .symbol = "hero.as0"});
}

void buildBullet(rt::Library& lib) {
  lib.drawing("hero.streak", "hero/streak");
  lib.drawing("hero.mark", "hero/mark");
  // The probe wobbles sideways over ten frames; its bounds are what the hit
  // list tests.
  lib.clip(kProbe, 10)
      .place({.depth = 1,
              .symbol = "hero.streak",
              .last = 10,
              .keys = {{1, {}}, {3, {.x = 2.5}}, {6, {}}, {8, {.x = -2.5}}, {10, {.x = -1}}}});

  rt::Symbol& b = lib.clip(kBullet, 3);
  // The probe spans frames 1-2 so that the 1-2-1 loop keeps one probe alive.
  b.place({.depth = 1, .name = inst::kProbe.name, .symbol = kProbe, .last = 2, .handlers = enemies::probeHandlers()});
  b.place({.depth = 2, .symbol = "hero.mark", .first = 2, .last = 2});
  b.script(1, [](rt::Ref self) { var::kBulletOut.set(self.root(), true); });
  b.script(2, [](rt::Ref self) { self.gotoAndPlay(1); });
  b.script(3, [](rt::Ref self) {
    self.stop();
    var::kArmed.set(self.root(), true);
  });
}

// A stage whose row gives `fixedSpeed` fires bullets at that speed instead
// of `speedbb`.
rt::Handlers bulletHandlers(const Row& row, const Stage&) {
  rt::Handlers h;
  h.load = [fixed = row.params.get(game::param::kFixedSpeed)](rt::Ref self) { bulletLoad(self, fixed); };
  h.enterFrame = bulletEachFrame;
  return h;
}

// The space bar only animates the collar's kick while a bullet is out (or
// before the first one); the weapon holder does the firing. The collar is
// there only in the standing pose.
rt::Handlers fireKeyHandlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.keyDown = [](rt::Ref self) {
    if (self.player().keyCode() != rt::key::kSpace) return;
    rt::Ref root = self.root();
    if (var::kBulletOut.of(root)) findPart(root, inst::kGunKick).gotoAndPlay(22);
  };
  return h;
}

void buildFireKey(rt::Library& lib) {
  lib.drawing("hero.fireKeyArt", "hero/fire_key");
  lib.clip("hero.fireKey", 1).place({.depth = 1, .symbol = "hero.fireKeyArt", .tf = {.alpha = 0}});
}

GAME_KIND(Kind{
    .id = "bullet", .build = buildBullet, .symbol = kBullet, .phase = Phase::HeroGear, .handlers = bulletHandlers});
GAME_KIND(Kind{.id = "fireKey",
               .build = buildFireKey,
               .symbol = "hero.fireKey",
               .phase = Phase::HeroGear,
               .handlers = fireKeyHandlers});

}  // namespace

rt::Handlers weaponHandlers() {
  rt::Handlers h;
  h.load = weaponLoad;
  h.enterFrame = weaponEachFrame;
  return h;
}

rt::Handlers tereHandlers() {
  rt::Handlers h;
  h.enterFrame = [](rt::Ref self) {
    if (self.currentFrame() != 1) return;
    if (!(var::kAmmo.of(self.root()) > 0)) self.gotoAndStop(2);
  };
  return h;
}

void buildGunSymbols(rt::Library& lib) { buildGun(lib); }

}  // namespace hero
