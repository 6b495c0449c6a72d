// Being hurt: the detector `unzarbe` in the hero's poses tests itself every
// frame against every hazard of the game; any contact starts the hurt
// sequence `vayvay`, whose timeline does the rest: the red glow and cry
// `ohhh`, a step down the life bar, the burst `kipa` where the hero stood,
// the half-dark blinking screen and no firing until near its end. While it
// runs it ignores further starts, which is the hero's immunity. The blink
// itself is applied by `blinkWatch`.
#include "game/kind.h"
#include "game/look.h"
#include "game/names.h"
#include "game/screens_button.h"
#include "player/hero.h"
#include "player/parts.h"
#include "runtime/player.h"

namespace hero {

namespace {

using namespace game;

// Everything that hurts, wherever it stands; a path the stage lacks never
// touches.
constexpr Inst kHazards[] = {
    {"s.s2.zarbe"},
    inst::kFrogS,
    {"z.s2.zarbe"},
    inst::kFrogZ,
    {"b.b2.zarbe"},
    inst::kFrogB,
    {"bq.b2.zarbe"},
    inst::kFrogBQ,
    inst::kBladesA,
    inst::kFrog3,
    inst::kFrog4,
    {"k.k2.kxx.zarbe"},
    inst::kFrogK,
    inst::kAwakeChaser,
    {"charkh.dan"},
    {"tt.ttt"},
    {"spol"},
    {"spol2"},
    {"zurdo.zurdo2"},
    {"ena.farema"},
    inst::kFrogHolders[0],
    inst::kFrogHolders[1],
    inst::kFrogHolders[2],
    inst::kFrogHolders[3],
    inst::kFrogHolders[4],
    inst::kFrogHolders[5],
    inst::kFrogHolders[6],
    inst::kFrogHolders[7],
    {"kl.fire1"},
    {"kl.fire2"},
    {"enem.plasma"},
    {"enem.hele1.zarbe"},
    {"xxxx.xp.zarbe"},
    {"xxxxy.xp.zarbe"},
    {"topenem.xp.zarbe"},
};

// The pilot of the flight has his own list, and no armor to wear: the
// flight's course, and the frogs and carriers of the stages on foot, which
// never stand there.
constexpr Inst kPilotHazards[] = {
    {"mins.min2.m1"},
    {"mins.min2.m2"},
    {"mins.min2.m3"},
    {"mins.min2.m4"},
    {"mins.min2.m5"},
    {"mins.min2.m6"},
    {"mins.min2.m7"},
    {"mins.min2.m8"},
    {"mins.min2.m9"},
    {"mins.min2.m10"},
    {"mins.min2.m11"},
    {"mins.min2.m12"},
    {"mins.min2.m13"},
    {"mm.s2.sx"},
    {"mm.s3.sx"},
    {"mm.s4.sx"},
    {"mm.s5.sx"},
    {"mm.s6.sx"},
    {"mm.s7.sx"},
    {"mm.s8.sx"},
    {"mm.s9.sx"},
    {"mm.s10.sx"},
    {"mm.s11.sx"},
    {"mm.s12.sx"},
    {"las.lase.laser.gun"},
    {"las.lase.laser2.gun"},
    {"las.lase.laser3.gun"},
    {"las.lase.laser4.gun"},
    {"las.lase.laser5.gun"},
    {"las.lase.laser6.gun"},
    {"las.lase.laser7.gun"},
    {"las.lase.laser8.gun"},
    {"las.lase.laser9.gun"},
    {"las.lase.laser10.gun"},
    {"teg.tegh.tegh2"},
    {"b.b2.zarbe"},
    {"bq.b2.zarbe"},
    inst::kFrogS,
    inst::kFrogB,
    inst::kBladesA,
    inst::kFrog3,
    inst::kFrog4,
    {"jogh.zarbe"},
};

// Any touch starts the hurt sequence; every hit makes the same call.
void touchHazards(const rt::Ref& detector, std::span<const Inst> hazards) {
  rt::Ref root = detector.root();
  for (Inst path : hazards)
    // Hazards come and go with their owners' frames: looked up quietly.
    if (detector.hitTest(findPart(root, path))) find(root, inst::kHurt).play();
}

void detect(rt::Ref self) {
  rt::Ref root = self.root();
  // Any value but its cleared one shields him.
  if (!rt::equals(root.get(var::kArmor.name), var::kArmor.off) && root.has(var::kArmor.name)) return;
  touchHazards(self, kHazards);
}

// The pilot tests himself, then blinks with the hurt overlay as on foot.
void pilotFrame(rt::Ref self) {
  touchHazards(self, kPilotHazards);
  self.setAlpha(self.hitTest(find(self.root(), inst::kHurt)) ? 0 : 100);
}

// The overlay's frames: three on, four off six times; then two on, two off
// four times; then every other frame to 88.
bool overlayOn(int f) {
  if (f < 2) return false;
  if (f <= 43) return (f - 2) % 7 < 3;
  if (f <= 75) return (f - 44) % 4 < 2;
  return f <= 88 && f % 2 == 0;
}

void buildHurt(rt::Library& lib) {
  lib.drawing("hero.art.hurtOverlay", "hero/hurt_overlay").flash = true;
  rt::Symbol& v = lib.clip("hero.vayvay", 89);
  v.script(1, [](rt::Ref self) { self.stop(); });
  v.script(2, [](rt::Ref self) {
    rt::Ref root = self.root();
    find(root, inst::kRedGlow).play();
    var::kFireAllowed.set(root, false);
    find(root, inst::kLifeBar).play();
    rt::Ref hero = find(root, inst::kHero), burst = find(root, inst::kHurtBurst);
    burst.setX(hero.x());
    burst.setY(hero.y());
    burst.play();
  });
  v.script(84, [](rt::Ref self) { var::kFireAllowed.set(self.root(), true); });
  for (int f = 2; f <= 88; ++f)
    if (overlayOn(f))
      v.place({.depth = 1, .symbol = "hero.art.hurtOverlay", .first = f, .last = f, .tf = {.alpha = alphaOf255(131)}});

  // The red glow over the whole stage, with the cry.
  lib.drawing("hero.art.redGlow", "hero/red_glow").flash = true;
  rt::Symbol& glow = lib.clip("hero.ohhh", 8);
  glow.script(1, [](rt::Ref self) { self.stop(); });
  glow.script(2, [](rt::Ref self) { startSound(self, "hurt"); });
  const double alphas[] = {46, 113, 179, 233, 138, 46, 11};
  for (int f = 2; f <= 8; ++f)
    glow.place(
        {.depth = 1, .symbol = "hero.art.redGlow", .first = f, .last = f, .tf = {.alpha = alphaOf255(alphas[f - 2])}});

  // The burst, left where it was put.
  for (int i = 1; i <= 3; ++i) lib.drawing("hero.art.kipa" + std::to_string(i), "hero/kipa_" + std::to_string(i));
  rt::Symbol& kipa = lib.clip("hero.kipa", 22);
  kipa.script(1, [](rt::Ref self) { self.stop(); });
  kipa.place({.depth = 1, .symbol = "hero.art.kipa1", .first = 2, .last = 8});
  kipa.place({.depth = 1, .symbol = "hero.art.kipa2", .first = 9, .last = 15});
  kipa.place({.depth = 1, .symbol = "hero.art.kipa3", .first = 16, .last = 22, .keys = {{16, {}}, {22, {.alpha = 0}}}});

  // Below the stage; its timeline plays once and shows nothing.
  lib.drawing("hero.art.blinkWatch", "hero/blink_watch");
  rt::Symbol& watch = lib.clip("hero.blinkWatch", 52);
  watch.script(52, [](rt::Ref self) { self.stop(); });
  watch.place({.depth = 1, .symbol = "hero.art.blinkWatch", .last = 52, .tf = {.alpha = 0}});
}

// The hero is invisible exactly on the overlay's frames.
rt::Handlers blinkHandlers(const Row&, const Stage&) {
  rt::Handlers h;
  h.enterFrame = [](rt::Ref self) {
    rt::Ref root = self.root();
    rt::Ref hero = find(root, inst::kHero);
    hero.setAlpha(hero.hitTest(find(root, inst::kHurt)) ? 0 : 100);
  };
  return h;
}

GAME_KIND(Kind{.id = "hurt", .build = buildHurt, .symbol = "hero.vayvay", .layer = Layer::Front});
GAME_KIND(Kind{.id = "redGlow", .build = buildHurt, .symbol = "hero.ohhh", .layer = Layer::Front});
GAME_KIND(Kind{.id = "hurtBurst", .build = buildHurt, .symbol = "hero.kipa", .layer = Layer::Front});
GAME_KIND(Kind{.id = "blinkWatch",
               .build = buildHurt,
               .symbol = "hero.blinkWatch",
               .phase = Phase::AfterBlocks,
               .handlers = blinkHandlers});

}  // namespace

rt::Handlers hurtDetectorHandlers() {
  rt::Handlers h;
  h.enterFrame = detect;
  return h;
}

rt::Handlers pilotHandlers() { return {.enterFrame = pilotFrame}; }

std::span<const game::Inst> footHazards() { return kHazards; }
std::span<const game::Inst> pilotHazards() { return kPilotHazards; }

}  // namespace hero
