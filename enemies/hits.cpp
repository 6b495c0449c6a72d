// Bullet hit resolution. The probe `mm` inside each flying bullet tests one
// ordered list of targets against its own bounds every frame; the first
// that it overlaps takes that row's effects and the bullet is spent, so a
// bullet strikes at most one thing, the earliest in the list.
#include "enemies/hits.h"

#include <memory>
#include <string>

#include "game/names.h"
#include "runtime/player.h"

namespace enemies {

namespace {

using namespace game;

// The probe's own sound object and what it plays.
constexpr Var<rt::Sound> kStrikeSound{"g"};
constexpr const char* kStrikeLinkage = "mmb";
constexpr int kSpentFrame = 3;  // the bullet's empty last frame

enum class Effect {
  WeakSpot,       // glare, health bar, burst, shake, and the spot hides itself
  Frog,           // glare, one enemy fewer, the frog dies
  Stop,           // a block that only stops the bullet
  WakeChaser,     // the sleeping chaser wakes and hunts
  HurtChaser,     // the chaser's harmful part is destroyed
  Boss,           // the boss's own damage step
  FinalFrog,      // a frog holder of the final stage goes back to hidden
  MuteFinalFrog,  // the same without the strike sound
};

struct HitRow {
  Inst target;  // path from the main timeline
  Effect effect;
  Inst owner{""};          // the clip whose parts the effects play
  bool needsCalm = false;  // only while the spinning carrier is not winding up
};

// In this order: a frog of `s` before the block `nn`, the block before
// anything of `bq` or `a`, `a.frog3` before `a.frog4`.
constexpr HitRow kHits[] = {
    {inst::kSpotS, Effect::WeakSpot, inst::kCarrierS},
    {inst::kFrogS, Effect::Frog},
    {inst::kSpotB, Effect::WeakSpot, inst::kCarrierB},
    {inst::kFrogB, Effect::Frog},
    {inst::kBulletStop, Effect::Stop},
    {inst::kSpotBQ, Effect::WeakSpot, inst::kCarrierBQ},
    {inst::kFrogBQ, Effect::Frog},
    {inst::kSpotA, Effect::WeakSpot, inst::kCarrierA, true},
    {inst::kFrog3, Effect::Frog},
    {inst::kFrog4, Effect::Frog},
    {inst::kSleepingChaser, Effect::WakeChaser, inst::kChaser},
    {inst::kBossSpot, Effect::Boss, inst::kBoss},
    {inst::kFrogHolders[0], Effect::FinalFrog},
    {inst::kFrogHolders[1], Effect::FinalFrog},
    {inst::kFrogHolders[2], Effect::FinalFrog},
    {inst::kFrogHolders[3], Effect::MuteFinalFrog},
    {inst::kFrogHolders[4], Effect::FinalFrog},
    {inst::kFrogHolders[5], Effect::FinalFrog},
    {inst::kFrogHolders[6], Effect::FinalFrog},
    {inst::kFrogHolders[7], Effect::FinalFrog},
    {inst::kSpotZ, Effect::WeakSpot, inst::kCarrierZ},
    {inst::kFrogZ, Effect::Frog},
    {inst::kAwakeChaser, Effect::HurtChaser, inst::kChaser},
    {inst::kSpotK, Effect::WeakSpot, inst::kCarrierK},
    {inst::kFrogK, Effect::Frog},
};

// A part of an owner, by the name it has in every owner.
std::string part(Inst owner, Inst name) { return std::string(owner.name) + "." + name.name; }

void playAt(const rt::Ref& root, Inst clip) { find(root, clip).play(); }
void playAt(const rt::Ref& root, const std::string& path) { find(root, path).play(); }

void strike(const rt::Ref& probe, const HitRow& row, const rt::Ref& target) {
  rt::Ref root = probe.root();
  auto glare = [&] { playAt(root, inst::kGlare); };
  switch (row.effect) {
    case Effect::WeakSpot:
      glare();
      playAt(root, part(row.owner, inst::kHealthBarPart));
      playAt(root, part(row.owner, inst::kBurstPart));
      playAt(root, inst::kShake);
      target.play();
      break;
    case Effect::Frog:
      glare();
      var::kEnemiesLeft.set(root, var::kEnemiesLeft.of(root) - 1);
      target.gotoAndStop("dead");
      break;
    case Effect::Stop: break;
    case Effect::WakeChaser:
      find(root, row.owner).gotoAndStop("dead");
      glare();
      var::kChaserHunts.set(root, true);
      break;
    case Effect::HurtChaser:
      glare();
      find(root, part(row.owner, inst::kChaserStrike)).play();
      break;
    case Effect::Boss:
      glare();
      target.gotoAndPlay(2);
      playAt(root, part(row.owner, inst::kBurstPart));
      playAt(root, part(row.owner, inst::kHealthBarPart));
      playAt(root, inst::kShake);
      break;
    case Effect::FinalFrog:
    case Effect::MuteFinalFrog:
      glare();
      if (row.effect == Effect::FinalFrog)
        if (auto g = kStrikeSound.of(probe)) g->start();
      target.gotoAndStop(1);
      break;
  }
}

void probeLoad(rt::Ref self) {
  auto g = self.player().newSound();
  g->attachSound(kStrikeLinkage);
  kStrikeSound.set(self, g);
}

void probeEachFrame(rt::Ref self) {
  rt::Ref bullet = self.parent();
  // The template parked off the stage is no bullet.
  if (rt::foldCase(game::prop::kName.of(bullet)) == inst::kBullet.name) return;
  rt::Ref root = self.root();
  for (const HitRow& row : kHits) {
    // Targets come and go with their owners' frames: reach them quietly.
    rt::Ref target = findPart(root, row.target);
    if (!self.hitTest(target)) continue;
    if (row.needsCalm && !rt::equals(var::kSpinning.value(root), 0)) continue;
    strike(self, row, target);
    bullet.gotoAndStop(kSpentFrame);  // removes the probe: nothing more is tested
    return;
  }
}

}  // namespace

rt::Handlers probeHandlers() {
  rt::Handlers h;
  h.load = probeLoad;
  h.enterFrame = probeEachFrame;
  return h;
}

}  // namespace enemies
