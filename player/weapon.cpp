// The helmet gun: the weapon holder `mc` (only in the "stand" pose), its
// nested gun clips, the bullet template `laser` with its probe `mm`, the
// space-bar trigger and the out-of-ammunition sign.
#include <string>

#include "player/parts.h"
#include "runtime/player.h"

namespace hero {

namespace {

constexpr int kSpace = 32;

// Adds `by` to a number held by path; nothing when the owner is missing.
void addTo(const rt::Ref& from, const char* path, double by) {
  from.setPath(path, from.getPath(path).num() + by);
}

void weaponLoad(rt::Ref self) {
  // The first time on a stage this sends the template to its empty frame,
  // whose script arms the gun.
  self.root().find("laser").gotoAndStop(3);
  self.set("laserCounter", 1);
  self.set("maxLasers", 1);
  self.set("depthCounter", 1);
}

void weaponEachFrame(rt::Ref self) {
  rt::Ref root = self.root();
  bool space = self.player().keyIsDown(kSpace);
  bool counter = self.num("laserCounter") <= self.num("maxLasers");
  bool ammo = root.num("shoot") >= 1;
  bool allowed = rt::equals(root.get("n4"), 2);
  bool armed = rt::equals(root.get("amin"), 1);
  if (!(space && counter && ammo && allowed && armed)) return;

  self.set("laserCounter", self.num("laserCounter") + 1);
  double d = self.num("depthCounter");
  rt::Ref bullet = root.find("laser").duplicate("laser" + rt::formatNumber(d), int(d));
  bullet.gotoAndPlay(1);
  self.find("as0.as2.asxx").gotoAndPlay(22);
  root.set("shoot", root.num("shoot") - 1);
  self.set("depthCounter", d + 1);
  root.set("amin", 0);
  if (self.num("depthCounter") > self.num("maxLasers")) self.set("depthCounter", 1);
}

bool isTemplate(const rt::Ref& self) { return rt::foldCase(self.get("_name").str()) == "laser"; }

void bulletLoad(rt::Ref self, double fixedSpeed) {
  if (isTemplate(self)) return;  // the template stays parked off the stage
  rt::Ref root = self.root();
  self.set("laserMoveSpeed", fixedSpeed > 0 ? rt::Value(fixedSpeed) : root.get("speedbb"));
  rt::Ref h = root.find("circle");
  self.setX(h.x());
  self.setY(h.y() - 30);
}

void bulletEachFrame(rt::Ref self) {
  if (isTemplate(self)) return;
  rt::Ref root = self.root();
  self.setY(self.y() - self.num("laserMoveSpeed"));
  if (self.y() < 0) {
    addTo(root, "circle.mc.laserCounter", -1);
    root.set("amin", 1);
    self.remove();
    root.set("fff", 0);
  }
  // Spent (struck something): re-arm on every frame it spends there.
  if (self.valid() && self.currentFrame() == self.totalFrames()) {
    addTo(root, "circle.mc.laserCounter", -1);
    root.set("fff", 0);
    root.set("amin", 1);
  }
}

void buildGun(rt::Library& lib) {
  lib.drawing("hero.cannon", "hero/cannon");
  lib.drawing("hero.collar", "hero/collar");
  lib.drawing("hero.burst", "hero/burst");

  // Frames 1-21 sway (21 goes back to 1), 22-32 recoil, then the clip wraps
  // and sways again.
  std::vector<rt::Keyframe> sway = {key(1, at(0, 0, 0)),  key(6, at(0, 0, 4)),   key(11, at(0, 0, 0)),
                                    key(16, at(0, 0, -4)), key(21, at(0, 0, 0)),  key(22, at(0, 4.5)),
                                    key(25, at(0, 3)),    key(32, at(0, 0))};
  rt::Symbol& asxx = lib.clip("hero.asxx", 32);
  asxx.place(Put(1, "hero.cannon", 1, 32).keys(sway));
  rt::Transform flash = at(0, 0);
  rt::Transform fade = at(0, -1.5);
  fade.alpha = 35;
  fade.xscale = fade.yscale = 115;
  asxx.place(Put(2, "hero.burst", 22, 25).keys({key(22, flash), key(25, fade)}));
  asxx.script(21, [](rt::Ref self) { self.gotoAndPlay(1); });
  asxx.script(22, [](rt::Ref self) {
    auto s = self.player().newSound();
    s->attachSound("shot");
    s->start();
    self.set("shotSound", rt::Value(std::shared_ptr<rt::Object>(s)));
  });

  // The collar the gun sits in: it follows the sway a little and takes the
  // kick on a space-bar press.
  std::vector<rt::Keyframe> collar = {key(1, at(0, 0, 0)),   key(6, at(0, 0, 1.5)), key(11, at(0, 0, 0)),
                                      key(16, at(0, 0, -1.5)), key(21, at(0, 0, 0)),  key(22, at(0, 2)),
                                      key(27, at(0, 0.5)),   key(32, at(0, 0))};
  rt::Symbol& as4 = lib.clip("hero.as4", 32);
  as4.place(Put(1, "hero.collar", 1, 32).keys(collar));
  as4.script(21, [](rt::Ref self) { self.gotoAndPlay(1); });

  rt::Symbol& as2 = lib.clip("hero.as2", 1);
  as2.place(Put(1, "hero.asxx").name("asxx"));
  as2.place(Put(2, "hero.as4").name("as4"));
  rt::Symbol& as0 = lib.clip("hero.as0", 1);
  as0.place(Put(1, "hero.as2").name("as2"));
  rt::Symbol& mc = lib.clip("hero.mc", 1);
  mc.place(Put(1, "hero.as0").name("as0"));
}

void buildBullet(rt::Library& lib) {
  lib.drawing("hero.streak", "hero/streak");
  lib.drawing("hero.mark", "hero/mark");
  // The probe wobbles sideways over ten frames; its bounds are what the hit
  // list tests.
  rt::Symbol& mm = lib.clip(kProbe, 10);
  mm.place(Put(1, "hero.streak", 1, 10).keys({key(1, at(0, 0)), key(3, at(2.5, 0)), key(6, at(0, 0)), key(8, at(-2.5, 0)), key(10, at(-1, 0))}));

  rt::Symbol& b = lib.clip(kBullet, 3);
  // The probe spans frames 1-2 so that the 1-2-1 loop keeps one probe alive.
  b.place(Put(1, kProbe, 1, 2).name("mm"));
  b.place(Put(2, "hero.mark", 2, 2));
  b.script(1, [](rt::Ref self) { self.root().set("fff", 1); });
  b.script(2, [](rt::Ref self) { self.gotoAndPlay(1); });
  b.script(3, [](rt::Ref self) {
    self.stop();
    self.root().set("amin", 1);
  });

  lib.drawing("hero.fireKeyArt", "hero/fire_key");
  lib.clip("hero.fireKey", 1).place(Put(1, "hero.fireKeyArt").tf(faded(0)));
}

}  // namespace

rt::Handlers weaponHandlers() {
  rt::Handlers h;
  h.load = weaponLoad;
  h.enterFrame = weaponEachFrame;
  return h;
}

rt::Handlers bulletHandlers(double fixedSpeed) {
  rt::Handlers h;
  h.load = [fixedSpeed](rt::Ref self) { bulletLoad(self, fixedSpeed); };
  h.enterFrame = bulletEachFrame;
  return h;
}

// The space bar only animates the collar's kick while a bullet is out (or
// before the first one); the weapon holder does the firing.
rt::Handlers fireKeyHandlers() {
  rt::Handlers h;
  h.keyDown = [](rt::Ref self) {
    if (self.player().keyCode() != kSpace) return;
    rt::Ref root = self.root();
    if (rt::equals(root.get("fff"), 1)) root.find("circle.mc.as0.as2.as4").gotoAndPlay(22);
  };
  return h;
}

rt::Handlers tereHandlers() {
  rt::Handlers h;
  h.enterFrame = [](rt::Ref self) {
    if (self.currentFrame() != 1) return;
    if (!(self.root().num("shoot") > 0)) self.gotoAndStop(2);
  };
  return h;
}

void buildWeaponSymbols(rt::Library& lib) {
  buildGun(lib);
  buildBullet(lib);
}

}  // namespace hero
