// The hero's figure: pose boxes, body drawings, the walking cycle, the
// backpack `tereo` with its ammunition sign `tere`, and the hurt box.
#include "game/look.h"
#include "player/parts.h"
#include "runtime/clip.h"

namespace hero {

namespace {

// A swing between two angles over a 12-frame loop: a at frame 1, b at
// frame 7, back towards a by frame 12 so that the wrap is smooth.
std::vector<rt::Keyframe> swing(double x, double y, double a, double b) {
  return {{1, {.x = x, .y = y, .rotation = a}},
          {7, {.x = x, .y = y, .rotation = b}},
          {12, {.x = x, .y = y, .rotation = a + (b - a) / 6}}};
}

void buildTereo(rt::Library& lib) {
  lib.drawing("hero.tere.full", "hero/tere_full");
  lib.drawing("hero.tere.empty", "hero/tere_empty");
  rt::Symbol& tere = lib.clip("hero.tere", 2);
  tere.stopEveryFrame();
  tere.place({.depth = 1, .symbol = "hero.tere.full"});
  tere.place({.depth = 1, .symbol = "hero.tere.empty", .first = 2, .last = 2});

  lib.drawing("hero.backpack", "hero/backpack");
  lib.drawing("hero.packLight", "hero/pack_light");
  // A 20-frame loop: the pack's lamp breathes.
  rt::Symbol& tereo = lib.clip("hero.tereo", 20);
  tereo.place({.depth = 1, .symbol = "hero.backpack", .last = 20});
  tereo.place({.depth = 2, .name = "tere", .symbol = "hero.tere", .last = 20, .handlers = tereHandlers()});
  tereo.place({.depth = 3,
               .symbol = "hero.packLight",
               .last = 20,
               .keys = {{1, {.alpha = 25}}, {10, {}}, {20, {.alpha = 25}}}});
}

void buildWalker(rt::Library& lib) {
  lib.drawing("hero.walk.body", "hero/walk_body");
  lib.drawing("hero.walk.legBack", "hero/leg_back");
  lib.drawing("hero.walk.legFront", "hero/leg_front");
  lib.drawing("hero.walk.arm", "hero/arm_lantern");
  // Twelve frames of running, looped. Negative angles swing a limb forward.
  rt::Symbol& w = lib.clip("hero.walker", 12);
  w.place({.depth = 1, .name = "tereo", .symbol = "hero.tereo", .last = 12, .tf = {.x = -17, .y = 1}});
  w.place({.depth = 2, .symbol = "hero.walk.legBack", .last = 12, .keys = swing(-2, 19.6, 26, -26)});
  w.place({.depth = 3, .symbol = "hero.walk.legFront", .last = 12, .keys = swing(3, 19.6, -26, 26)});
  w.place({.depth = 4,
           .symbol = "hero.walk.body",
           .last = 12,
           .keys = {{1, {}}, {4, {.y = -1.5}}, {7, {}}, {10, {.y = -1.5}}, {12, {.y = -0.5}}}});
  w.place({.depth = 5, .symbol = "hero.walk.arm", .last = 12, .keys = swing(9, -1, 22, -22)});
}

}  // namespace

rt::Transform inHero(double x, double y) {
  return {
      .x = x / (kScaleX / 100), .y = y / (kScaleY / 100), .xscale = 100 * 100 / kScaleX, .yscale = 100 * 100 / kScaleY};
}

void buildFigureParts(rt::Library& lib) {
  // The boxes: empty drawings whose viewBox is the pose's box in stage
  // pixels; never drawn, they only give the hero his bounds.
  lib.drawing("hero.box.stand", "hero/box_stand");
  lib.drawing("hero.box.walk", "hero/box_walk");
  lib.drawing("hero.box.jump", "hero/box_jump");
  lib.drawing("hero.body.stand", "hero/stand");
  lib.drawing("hero.body.jump", "hero/jump");

  // The hurt detector: a hidden 23.35 x 46.45 rectangle; its test against
  // the hazards is attached by the hurt code.
  lib.drawing("hero.unzarbeRect", "hero/unzarbe");
  lib.clip(kHurtBox, 1).place({.depth = 1, .symbol = "hero.unzarbeRect", .tf = {.alpha = game::kHiddenAlpha}});

  buildTereo(lib);
  buildWalker(lib);
}

void placePoses(rt::Symbol& c) {
  rt::Transform invisible = inHero(0, 0);
  invisible.alpha = 0;
  // The hurt box: scaled 116.7 % x 123.9 %, its top left corner placed so
  // that it covers the middle of each pose.
  auto hurt = [](double x, double y) {
    return rt::Transform{.x = x / (kScaleX / 100), .y = y / (kScaleY / 100), .xscale = 116.7, .yscale = 123.9};
  };

  // 1 "stand": pack, body, the gun holder on the helmet, hurt box.
  c.place({.depth = 1, .symbol = "hero.box.stand", .tf = invisible});
  c.place({.depth = 2, .name = "tereo", .symbol = "hero.tereo", .tf = inHero(-23, -1)});
  c.place({.depth = 3, .symbol = "hero.body.stand", .tf = inHero(0, 0)});
  c.place({.depth = 4, .name = "mc", .symbol = "hero.mc", .tf = inHero(1, -35), .handlers = weaponHandlers()});
  c.place({.depth = 6,
           .name = "unzarbe",
           .symbol = kHurtBox,
           .tf = hurt(-10.6, -26.0),
           .handlers = hurtDetectorHandlers()});

  // 2 "walk": the running figure carries its own pack.
  c.place({.depth = 1, .symbol = "hero.box.walk", .first = 2, .last = 2, .tf = invisible});
  c.place({.depth = 3, .symbol = "hero.walker", .first = 2, .last = 2, .tf = inHero(0, 0)});
  c.place({.depth = 6,
           .name = "unzarbe",
           .symbol = kHurtBox,
           .first = 2,
           .last = 2,
           .tf = hurt(-10.0, -19.8),
           .handlers = hurtDetectorHandlers()});

  // 3 "jump" and 4 "ozaka" share the figure; only "jump" can be hurt.
  c.place({.depth = 1, .symbol = "hero.box.jump", .first = 3, .last = 4, .tf = invisible});
  c.place({.depth = 2, .name = "tereo", .symbol = "hero.tereo", .first = 3, .last = 4, .tf = inHero(-19, -3)});
  c.place({.depth = 3, .symbol = "hero.body.jump", .first = 3, .last = 4, .tf = inHero(0, 0)});
  c.place({.depth = 6,
           .name = "unzarbe",
           .symbol = kHurtBox,
           .first = 3,
           .last = 3,
           .tf = hurt(-10.0, -26.9),
           .handlers = hurtDetectorHandlers()});
  // 5 "dead" is empty.
}

}  // namespace hero
