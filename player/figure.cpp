// The hero's figure: pose boxes, body drawings, the walking cycle, the
// backpack `tereo` with its ammunition sign `tere`, and the hurt box.
#include "player/parts.h"
#include "runtime/clip.h"

namespace hero {

namespace {

// Nearly invisible, as the game's hidden touch zones are.
constexpr double kHiddenAlpha = 100 * 3.0 / 255;

// A swing between two angles over a 12-frame loop: a at frame 1, b at
// frame 7, back towards a by frame 12 so that the wrap is smooth.
std::vector<rt::Keyframe> swing(double x, double y, double a, double b) {
  return {key(1, at(x, y, a)), key(7, at(x, y, b)), key(12, at(x, y, a + (b - a) / 6))};
}

void buildTereo(rt::Library& lib) {
  lib.drawing("hero.tere.full", "hero/tere_full");
  lib.drawing("hero.tere.empty", "hero/tere_empty");
  rt::Symbol& tere = lib.clip("hero.tere", 2);
  tere.stopEveryFrame();
  tere.place(Put(1, "hero.tere.full", 1, 1));
  tere.place(Put(1, "hero.tere.empty", 2, 2));

  lib.drawing("hero.backpack", "hero/backpack");
  lib.drawing("hero.packLight", "hero/pack_light");
  // A 20-frame loop: the pack's lamp breathes.
  rt::Symbol& tereo = lib.clip("hero.tereo", 20);
  tereo.place(Put(1, "hero.backpack", 1, 20));
  tereo.place(Put(2, "hero.tere", 1, 20).name("tere").on(tereHandlers()));
  rt::Transform dim = at(0, 0), bright = at(0, 0);
  dim.alpha = 25;
  tereo.place(Put(3, "hero.packLight", 1, 20).keys({key(1, dim), key(10, bright), key(20, dim)}));
}

void buildWalker(rt::Library& lib) {
  lib.drawing("hero.walk.body", "hero/walk_body");
  lib.drawing("hero.walk.legBack", "hero/leg_back");
  lib.drawing("hero.walk.legFront", "hero/leg_front");
  lib.drawing("hero.walk.arm", "hero/arm_lantern");
  // Twelve frames of running, looped. Negative angles swing a limb forward.
  rt::Symbol& w = lib.clip("hero.walker", 12);
  w.place(Put(1, "hero.tereo", 1, 12).name("tereo").tf(at(-17, 1)));
  w.place(Put(2, "hero.walk.legBack", 1, 12).keys(swing(-2, 19.6, 26, -26)));
  w.place(Put(3, "hero.walk.legFront", 1, 12).keys(swing(3, 19.6, -26, 26)));
  w.place(Put(4, "hero.walk.body", 1, 12).keys({key(1, at(0, 0)), key(4, at(0, -1.5)), key(7, at(0, 0)), key(10, at(0, -1.5)),
                    key(12, at(0, -0.5))}));
  w.place(Put(5, "hero.walk.arm", 1, 12).keys(swing(9, -1, 22, -22)));
}

}  // namespace

rt::Transform inHero(double x, double y) {
  rt::Transform t;
  t.x = x / (kScaleX / 100);
  t.y = y / (kScaleY / 100);
  t.xscale = 100 * 100 / kScaleX;
  t.yscale = 100 * 100 / kScaleY;
  return t;
}

void buildFigureParts(rt::Library& lib) {
  // The boxes: empty drawings whose viewBox is the pose's box in stage
  // pixels; never drawn, they only give the hero his bounds.
  lib.drawing("hero.box.stand", "hero/box_stand");
  lib.drawing("hero.box.walk", "hero/box_walk");
  lib.drawing("hero.box.jump", "hero/box_jump");
  lib.drawing("hero.body.stand", "hero/stand");
  lib.drawing("hero.body.jump", "hero/jump");
  lib.drawing("hero.holdCover", "hero/hold_cover");

  // The hurt detector: a hidden 23.35 x 46.45 rectangle; its test against
  // the hazards is attached by the hurt code.
  lib.drawing("hero.unzarbeRect", "hero/unzarbe");
  rt::Symbol& u = lib.clip(kHurtBox, 1);
  rt::Transform hidden;
  hidden.alpha = kHiddenAlpha;
  u.place(Put(1, "hero.unzarbeRect").tf(hidden));

  buildTereo(lib);
  buildWalker(lib);
}

void placePoses(rt::Symbol& c) {
  rt::Transform invisible = inHero(0, 0);
  invisible.alpha = 0;
  // The hurt box: scaled 116.7 % x 123.9 %, its top left corner placed so
  // that it covers the middle of each pose.
  auto hurt = [](double x, double y) {
    rt::Transform t;
    t.x = x / (kScaleX / 100);
    t.y = y / (kScaleY / 100);
    t.xscale = 116.7;
    t.yscale = 123.9;
    return t;
  };

  // 1 "stand": pack, body, the gun holder on the helmet, hurt box.
  c.place(Put(1, "hero.box.stand", 1, 1).tf(invisible));
  c.place(Put(2, "hero.tereo", 1, 1).name("tereo").tf(inHero(-23, -1)));
  c.place(Put(3, "hero.body.stand", 1, 1).tf(inHero(0, 0)));
  c.place(Put(4, "hero.mc", 1, 1).name("mc").tf(inHero(1, -35)).on(weaponHandlers()));
  c.place(Put(6, kHurtBox, 1, 1).name("unzarbe").tf(hurt(-10.6, -26.0)));

  // 2 "walk": the running figure carries its own pack.
  c.place(Put(1, "hero.box.walk", 2, 2).tf(invisible));
  c.place(Put(3, "hero.walker", 2, 2).tf(inHero(0, 0)));
  c.place(Put(6, kHurtBox, 2, 2).name("unzarbe").tf(hurt(-10.0, -19.8)));

  // 3 "jump" and 4 "ozaka" share the figure; only "jump" can be hurt.
  c.place(Put(1, "hero.box.jump", 3, 4).tf(invisible));
  c.place(Put(2, "hero.tereo", 3, 4).name("tereo").tf(inHero(-19, -3)));
  c.place(Put(3, "hero.body.jump", 3, 4).tf(inHero(0, 0)));
  c.place(Put(6, kHurtBox, 3, 3).name("unzarbe").tf(hurt(-10.0, -26.9)));
  // 5 "dead" is empty.
}

}  // namespace hero
