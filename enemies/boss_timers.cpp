// The off-stage clips that time the final stage's boss: the hold `mdm`
// that keeps it still through the start, the attack pause `pavog` and the
// escort sequence `mami`. They show nothing; their frames do the work.
#include "enemies/boss.h"
#include "game/kind.h"
#include "game/names.h"

namespace enemies {

namespace {

using namespace game;
using namespace boss;

constexpr Var<bool> kHolding{"naz"};  // 1 while the hold keeps the boss still
constexpr int kHoldFrames = 22, kHoldEnds = 21;
constexpr int kEscortFrames = 225;
constexpr int kTopEscort = 2, kRightEscort = 66, kBottomEscort = 139;

rt::Ref boss(const rt::Ref& self) { return find(self.root(), inst::kBoss); }

// Installed on its first frame, so the boss is held from the stage's entry
// until the start sequence has played the hold through to its frame 21,
// whatever the hold of the hero meanwhile gives the boss.
void buildHold(rt::Library& lib) {
  rt::Symbol& s = lib.clip("boss.mdm", kHoldFrames);
  s.script(1, [](rt::Ref self) {
    self.stop();
    kHolding.set(self, true);
    self.setOnEnterFrame([](rt::Ref hold) {
      if (kHolding.of(hold)) bossVar::kLeft.set(boss(hold), 0);
    });
  });
  s.script(kHoldEnds, [](rt::Ref self) { kHolding.set(self, false); });
  s.script(kHoldFrames, [](rt::Ref self) { self.stop(); });
}

// Played by the sensor; the boss's parts come and go with its frames.
void buildPause(rt::Library& lib) {
  rt::Symbol& s = lib.clip("boss.pavog", kPauseFrames);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.script(kPauseHalt, [](rt::Ref self) {
    rt::Ref b = boss(self);
    bossVar::kLeft.set(b, 0);
    bossVar::kRight.set(b, 0);
    findPart(self.root(), inst::kBossSpot).gotoAndStop(kSpotHidden);
  });
  s.script(kPauseResume, [](rt::Ref self) {
    rt::Ref root = self.root(), b = boss(self);
    bossVar::kLeft.set(b, 5);
    bossVar::kRight.set(b, 0);
    findPart(root, inst::kBossBeam).gotoAndStop(1);
    findPart(root, inst::kBossCharge).gotoAndStop(1);
    findPart(root, inst::kBossRotor).gotoAndPlay(kRotorRun);
    findPart(root, inst::kBossSpot).gotoAndStop(1);
  });
}

// Each escort strikes where the hero is when it is sent; the last one's
// frame 86 sends the boss off again.
void buildEscorts(rt::Library& lib) {
  rt::Symbol& s = lib.clip("boss.mami", kEscortFrames);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.script(kTopEscort, [](rt::Ref self) {
    rt::Ref root = self.root();
    bossVar::kLeft.set(boss(self), 0);
    rt::Ref e = find(root, inst::kEscortTop);
    e.setX(find(root, inst::kHero).x());
    e.play();
  });
  s.script(kRightEscort, [](rt::Ref self) {
    rt::Ref root = self.root();
    rt::Ref e = find(root, inst::kEscortRight);
    e.setY(find(root, inst::kHero).y());
    e.play();
  });
  s.script(kBottomEscort, [](rt::Ref self) {
    rt::Ref root = self.root();
    rt::Ref e = find(root, inst::kEscortBottom);
    e.setX(find(root, inst::kHero).x());
    e.play();
  });
}

void build(rt::Library& lib) {
  buildHold(lib);
  buildPause(lib);
  buildEscorts(lib);
}

// The hold runs ahead of everything, the boss included.
GAME_KIND(Kind{
    .id = "bossHold", .build = build, .symbol = "boss.mdm", .phase = Phase::BeforeHero, .layer = Layer::Front});
GAME_KIND(Kind{.id = "attackPause", .build = build, .symbol = "boss.pavog", .layer = Layer::Front});
GAME_KIND(Kind{.id = "escortTimer", .build = build, .symbol = "boss.mami", .layer = Layer::Front});

}  // namespace

}  // namespace enemies
