// Every root variable, instance name and clip variable the game's code
// reaches by name, spelt once. Scripts, saves and tests see these exact
// names, so the strings never change; the constants give them meaning.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runtime/clip.h"
#include "runtime/player.h"

namespace game {

// A root or clip variable reached by name, typed by what the game keeps in
// it, so that reading a flag as a number (or setting a number as a flag)
// does not compile. Scripts, saves and tests see the plain `name`.
template <class T>
struct Var;

// An instance's name, or a dotted path of names, from the clip it is looked
// up in (mostly the main timeline): `find(root, inst::kPortalZone)`. A
// handle of its own, so that an instance is never read as a variable nor a
// variable looked up as a clip. Scripts and tests see the plain `name`.
struct Inst {
  const char* name;
};

// The path a script gives a clip of the main timeline: `_root.akh`.
inline std::string rootPath(Inst clip) { return std::string("_root.") + clip.name; }

// A function kept in a variable, so that scripts find it by name like any
// other (`_root.savei`, `_root.create`); game/flow.h defines and calls them.
struct Function : rt::Object {
  explicit Function(rt::Script f) : fn(std::move(f)) {}
  rt::Script fn;
};

// A number: a count, a speed, a score (which may hold the text a record
// gave it, hence `value`).
template <>
struct Var<double> {
  const char* name;
  double of(const rt::Ref& r) const { return r.num(name); }
  rt::Value value(const rt::Ref& r) const { return r.get(name); }
  void set(const rt::Ref& r, const rt::Value& v) const { r.set(name, v); }
  void unset(const rt::Ref& r) const { r.unset(name); }     // back to no value
  bool has(const rt::Ref& r) const { return r.has(name); }  // holds a value at all
};

// A text: a text field's, a clip's name, a setting.
template <>
struct Var<std::string> {
  const char* name;
  std::string of(const rt::Ref& r) const { return r.get(name).str(); }
  rt::Value value(const rt::Ref& r) const { return r.get(name); }
  void set(const rt::Ref& r, std::string v) const { r.set(name, rt::Value(std::move(v))); }
};

// A flag: a number the game tests for equality with its one value `on`
// (mostly 1); cleared, it takes `off` (mostly 0). One kept as true or false
// (`truth`), as the hero's are, is read as the value's truth instead.
template <>
struct Var<bool> {
  const char* name;
  double on = 1, off = 0;
  bool truth = false;
  bool of(const rt::Ref& r) const { return truth ? r.get(name).truthy() : rt::equals(r.get(name), rt::Value(on)); }
  void set(const rt::Ref& r, bool v) const { truth ? r.set(name, v) : r.set(name, v ? on : off); }
  template <class U>
  void set(const rt::Ref&, U) const = delete;  // a flag is set to true or false
};

// An object kept in a variable: a sound a clip starts again later, a save
// record, a function. Read back as anything else, it is none.
template <class T>
requires std::is_base_of_v<rt::Object, T>
struct Var<T> {
  const char* name;
  std::shared_ptr<T> of(const rt::Ref& r) const { return r.get(name).object<T>(); }
  void set(const rt::Ref& r, std::shared_ptr<T> o) const {
    r.set(name, rt::Value(std::shared_ptr<rt::Object>(std::move(o))));
  }
};

// Properties every clip (or text field) has, as scripts spell them.
namespace prop {
inline constexpr Var<std::string> kText{"text"};  // a text field's text
inline constexpr Var<double> kAlpha{"_alpha"};
inline constexpr Var<double> kXScale{"_xscale"};
inline constexpr Var<double> kYScale{"_yscale"};
inline constexpr Var<double> kRotation{"_rotation"};
inline constexpr Var<std::string> kName{"_name"};
inline constexpr Var<double> kHeight{"_height"};
inline constexpr Var<std::string> kQuality{"_quality"};  // the root's picture quality
}  // namespace prop

// Variables of the main timeline.
namespace var {
inline constexpr Var<double> kCameFrom{"nok"};               // 3 from the title or game over, 1 from play
inline constexpr Var<double> kScore{"sv"};                   // the score
inline constexpr Var<double> kLoadedScore{"niknik"};         // the score the last LOAD read
inline constexpr Var<double> kLevelReached{"levelReached"};  // the last stage completed
inline constexpr Var<bool> kSmokeOn{"trelpavo"};             // 1 turns the ship's smoke on
inline constexpr Var<double> kPuffSerial{"i"};               // numbers the smoke puffs
inline constexpr Var<rt::Sound> kTitleMusic{"mySound"};      // the title's music
inline constexpr Var<rt::Sound> kPlayBang{"vv"};             // the play button's bang
inline constexpr Var<bool> kDeathArmed{"gog"};               // 1 lets the death sequence start
inline constexpr Var<bool> kDead{"margdead"};                // 1 once the last life is gone
inline constexpr Var<bool> kHeroHeld{"poyan"};               // 1 freezes the hero
inline constexpr Var<bool> kAmmoEndArmed{"moot"};            // 1 arms running out of ammunition
inline constexpr Var<bool> kShakeOut{"tekan"};               // 1 steps the stage right and down
inline constexpr Var<bool> kShakeBack{"tekan2", 2, 0};       // 2 steps it back left and up
inline constexpr Var<double> kAmmo{"shoot"};                 // ammunition left
inline constexpr Var<bool> kArmed{"amin"};                   // 1 while no shot is out
inline constexpr Var<bool> kFireAllowed{"n4", 2, 1};         // 2 lets the gun fire
inline constexpr Var<bool> kBulletOut{"fff"};                // 1 while a bullet flies
inline constexpr Var<double> kBulletSpeed{"speedbb"};        // speed each new bullet takes
inline constexpr Var<bool> kArmor{"yahoo"};                  // 1 while hazards cannot hurt
inline constexpr Var<bool> kChaserHunts{"marg"};             // 1 sets the chaser on the hero
inline constexpr Var<bool> kWreckFollows{"sosana"};          // 1 keeps the death cloud on the wrecked ship
inline constexpr Var<bool> kRocketOpen{"boro"};              // 1 once the rocket may be boarded
inline constexpr Var<double> kOrbitRate{"orbitRate"};        // orbit step of stage 6's carrier
inline constexpr Var<double> kTurretUp{"sorat"};             // stage 5's beam turret: its step up
inline constexpr Var<double> kTurretDown{"sorat2"};          // and down
inline constexpr Var<double> kSmokeTimer{"smokeTimer"};      // the id of the smoke's interval timer
inline constexpr Var<Function> kMakeSmoke{"create"};         // one puff of smoke
inline constexpr Var<Function> kSaveLevel{"savei"};          // writes the stage record from its field
inline constexpr Var<Function> kSaveScore{"saveii"};         // writes the score record from its field
inline constexpr Var<double> kEnemiesLeft{"enemy"};          // carriers and frogs still alive
inline constexpr Var<double> kFinalFrogsLeft{"how"};         // the final stage's countdown
inline constexpr Var<double> kSpin{"google"};                // degrees a frame the `a` body turns
inline constexpr Var<double> kSpinning{"are"};               // 1 while the `a` body winds up
inline constexpr Var<double> kSavedSpeed{"savex"};           // `k`'s leftward speed, kept over a dive
inline constexpr Var<double> kSavedBack{"savey"};            // `k`'s rightward speed, kept over a dive
inline constexpr Var<double> kFormationSpeed{"speed"};       // the flight: pixels a frame the formation moves
// Drift pairs, pixels a frame: what moves each frog and drifting carrier.
inline constexpr Var<double> kFrogSX{"mokhx"};  // s.frog
inline constexpr Var<double> kFrogSY{"mokhy"};
inline constexpr Var<double> kFrogBX{"mokhx2"};  // b.frog2, bq.frog2
inline constexpr Var<double> kFrogBY{"mokhy2"};
inline constexpr Var<double> kFrogZX{"tolenx"};  // z.frogx
inline constexpr Var<double> kFrogZY{"toleny"};
inline constexpr Var<double> kFrog3X{"se1"};  // a.frog3
inline constexpr Var<double> kFrog3Y{"se2"};
inline constexpr Var<double> kFrog4X{"se3"};  // a.frog4
inline constexpr Var<double> kFrog4Y{"se4"};
inline constexpr Var<double> kFrogKX{"vemo1"};  // k.frogk
inline constexpr Var<double> kFrogKY{"vemo2"};
inline constexpr Var<double> kDriftBX{"gho1"};  // the carriers b and bq
inline constexpr Var<double> kDriftBY{"gho2"};
inline constexpr Var<double> kDriftAX{"m1"};  // the carrier a
inline constexpr Var<double> kDriftAY{"m2"};
inline constexpr Var<double> kWallDraw{"mnf"};      // stage 5: bound of the walls' side draws
inline constexpr Var<double> kWallDrawX{"mnfx"};    // stage 5: the same for the second frog of `a`
inline constexpr Var<double> kWallFall{"dr"};       // stage 5: vertical speed the walls give (not the banner)
inline constexpr Var<bool> kHoldRestores{"final"};  // stage 5: 1 while the end of the hold may restore speeds
// The final stage: what drifts each frog holder (`inst::kFrogHolders`), across and down.
inline constexpr Var<double> kHolderDrift[][2] = {{{"q1"}, {"q2"}},   {{"q3"}, {"q4"}},  {{"q5"}, {"q6"}},
                                                  {{"q7"}, {"q8"}},   {{"q9"}, {"q10"}}, {{"q11"}, {"q12"}},
                                                  {{"q13"}, {"q14"}}, {{"q15"}, {"q16"}}};
}  // namespace var

// Instances on the main timeline, and paths into them.
namespace inst {
inline constexpr Inst kHero{"circle"};
inline constexpr Inst kHold{"akh"};                       // freezes the hero while held
inline constexpr Inst kBullet{"laser"};                   // the bullet template
inline constexpr Inst kGunKick{"circle.mc.as0.as2.as4"};  // the collar's recoil
inline constexpr Inst kGun{"circle.mc"};                  // the weapon holder, in the standing pose only
inline constexpr Inst kPortal{"exit"};
inline constexpr Inst kPortalZone{"exit.mame"};  // touching it leaves the stage
inline constexpr Inst kRocket{"moshak"};
inline constexpr Inst kLaunch{"mc"};  // the rocket's take-off on the main timeline
inline constexpr Inst kParkedHelicopter{"sleep"};
inline constexpr Inst kTakeOff{"hhhh"};  // the helicopter's take-off
inline constexpr Inst kSpringPad{"vax"};
inline constexpr Inst kBarrier{"ohyes"};  // opened by the spring pad
inline constexpr Inst kBoss{"enem"};
inline constexpr Inst kStartDim{"star"};
inline constexpr Inst kStartPortal{"abc"};
inline constexpr Inst kBanner{"dr"};
inline constexpr Inst kStartDelay{"startDelay"};
inline constexpr Inst kHud{"men"};
inline constexpr Inst kLifeBar{"men.sosmar"};
inline constexpr Inst kDeathCloud{"badal"};
inline constexpr Inst kHaraKiri{"hara"};
inline constexpr Inst kHurt{"vayvay"};
inline constexpr Inst kRedGlow{"ohhh"};       // the hurt hero's red flash
inline constexpr Inst kHurtBurst{"kipa"};     // the burst where a hurt hero stood
inline constexpr Inst kWhiteOut{"gameover"};  // the fade to the game-over screen
inline constexpr Inst kShip{"spaceship"};
inline constexpr Inst kShipBody{"spaceship.mooo"};
inline constexpr Inst kFarStrip{"farStrip"};     // the flight's far background strip
inline constexpr Inst kFarStripCopy{"image3"};   // its copy, kept to its left
inline constexpr Inst kNearStrip{"nearStrip"};   // the near strip, over the far one
inline constexpr Inst kNearStripCopy{"image2"};  // its copy, kept to its left
inline constexpr Inst kCursor{"cors"};
inline constexpr Inst kScoreCopy{"sasa"};            // the interlude's hidden score text
inline constexpr Inst kScoreCarry{"savegame.trel"};  // the score carried into stage 2
inline constexpr Inst kLevelField{"inp"};            // the load screen's hidden field: the record of the stage
inline constexpr Inst kScoreField{"inp2"};           // and of the score
inline constexpr Inst kMusicHolder{"mcu"};           // holds the music file a screen loads
inline constexpr Inst kOptions{"sounder"};
// The options panel's buttons: the three qualities and the two window sizes.
inline constexpr Inst kOptionLow{"low"};
inline constexpr Inst kOptionMedium{"medium"};
inline constexpr Inst kOptionBest{"best"};
inline constexpr Inst kOptionSmall{"small"};
inline constexpr Inst kOptionLarge{"large"};
inline constexpr Inst kShade{"shado"};
inline constexpr Inst kClearBanner{"al"};  // the exit key's holder: frame 2 shows the key
inline constexpr Inst kExitKey{"al.exitKey"};
inline constexpr Inst kWellDone{"akhar"};        // "WELL   DONE  !" slides across
inline constexpr Inst kRocketWellDone{"salam"};  // the same slide, stage 6's
inline constexpr Inst kExitFade{"xfx"};          // the fade whose end enters the next frame
inline constexpr Inst kRocketFade{"sexy"};       // the same fade, stage 6's
inline constexpr Inst kEnding{"domagh"};         // the final stage's ending
inline constexpr Inst kShake{"offf"};            // play() shakes the stage
// The flight's course, in the order it comes into play.
inline constexpr Inst kMineField{"mins"};
inline constexpr Inst kBeam{"teg"};
inline constexpr Inst kMaze{"enemy2"};
inline constexpr Inst kGuns{"las"};
inline constexpr Inst kKillAll{"akhar2"};  // "KILL  ALL  THE  FROGS" slides across
inline constexpr Inst kFormation{"mm"};
inline constexpr Inst kGoalLine{"goal"};
inline constexpr Inst kGoalTimer{"mv"};  // its last frame starts the fade
inline constexpr Inst kFlightFade{"xfy"};
inline constexpr Inst kPilot{"spaceship.mooo.circle"};          // the hero aboard
inline constexpr Inst kFrontWeapon{"spaceship.mooo.qeldaron"};  // play() puts the ram out
inline constexpr Inst kHull{"spaceship.mooo.spaceship2.zarbe"};
inline constexpr Inst kHullPicture{"spaceship.mooo.spaceship2.sak"};
inline constexpr Inst kPickupItem{"pavo2"};  // the two-frame item inside a pick-up's holder
inline constexpr Inst kShipSpeedPickup{"pavo"};
inline constexpr Inst kHealthPickup{"pavofan"};
// The final stage.
inline constexpr Inst kDark{"dark"};
inline constexpr Inst kBossHold{"mdm"};       // keeps the boss still for 20 frames after the start
inline constexpr Inst kAttackPause{"pavog"};  // the boss's pause to strike
inline constexpr Inst kEscortTimer{"mami"};
inline constexpr Inst kEscortTop{"topenem"};
inline constexpr Inst kEscortRight{"xxxx"};
inline constexpr Inst kEscortBottom{"xxxxy"};
inline constexpr Inst kGroundBlast{"kl"};
// Stage 4's cannon: its barrel fires the shell, a muzzle blast and a drop.
inline constexpr Inst kCannon{"top1"};
inline constexpr Inst kCannonBarrel{"top1.top2"};  // play() fires it
inline constexpr Inst kCannonShell{"tesk"};
inline constexpr Inst kCannonBlast{"nish"};
inline constexpr Inst kCannonDrop{"zurdo"};
inline constexpr Inst kPress{"tt"};  // stage 2's press
inline constexpr Inst kBossWreck{"king"};
// The boss's parts that other clips reach: they come and go with its frames.
inline constexpr Inst kBossSpot{"enem.zarbe"};          // the weak spot
inline constexpr Inst kBossRotor{"enem.hele1.hele2"};   // 2 runs the rotor, 84 the strike
inline constexpr Inst kBossBeam{"enem.plasma"};         // frame 2: the beam is on
inline constexpr Inst kBossCharge{"enem.plasma2.led"};  // its frame 12 turns the beam on
// The eight frog holders, `v1` to `v8`, each drifted by its pair
// `var::kHolderDrift`.
inline constexpr Inst kFrogHolders[] = {{"v1"}, {"v2"}, {"v3"}, {"v4"}, {"v5"}, {"v6"}, {"v7"}, {"v8"}};
inline constexpr Inst kWinWatch{"winWatch"};
inline constexpr Inst kEndLine{"endLine"};
inline constexpr Inst kEndingFade{"xfx2"};
// The carriers.
inline constexpr Inst kCarrierS{"s"};
inline constexpr Inst kCarrierB{"b"};
inline constexpr Inst kCarrierBQ{"bq"};  // b's kind, on stages 3 to 5
inline constexpr Inst kCarrierZ{"z"};
inline constexpr Inst kCarrierA{"a"};
inline constexpr Inst kCarrierK{"k"};
inline constexpr Inst kDive{"k.k2"};  // k's body: play() dives
// Each carrier's frogs: the walls bounce them, a bullet strikes them, they hurt the hero.
inline constexpr Inst kFrogS{"s.frog"};
inline constexpr Inst kFrogB{"b.frog2"};
inline constexpr Inst kFrogBQ{"bq.frog2"};
inline constexpr Inst kFrog3{"a.frog3"};
inline constexpr Inst kFrog4{"a.frog4"};
inline constexpr Inst kFrogZ{"z.frogx"};
inline constexpr Inst kFrogK{"k.frogk"};
// Each carrier's weak spot, whose strike brings it down.
inline constexpr Inst kSpotS{"s.s2.s3"};
inline constexpr Inst kSpotB{"b.b2.b3"};
inline constexpr Inst kSpotBQ{"bq.b2.b3"};
inline constexpr Inst kSpotA{"a.a2.a3"};
inline constexpr Inst kSpotZ{"z.s2.s3"};
inline constexpr Inst kSpotK{"k.k2.kx.k3"};
inline constexpr Inst kBodyA{"a.a2"};          // the body of `a` that spins
inline constexpr Inst kBladesA{"a.a2.zarbe"};  // its hurt zone, swinging round with it
inline constexpr Inst kChaser{"jogh"};
inline constexpr Inst kBeamTurret{"ena"};            // stage 5's turret
inline constexpr Inst kChaserStrike{"ow"};           // the chaser's part that strikes, on its frame 2
inline constexpr Inst kSleepingChaser{"jogh.mama"};  // asleep: a bullet wakes it
inline constexpr Inst kAwakeChaser{"jogh.ow.owl"};   // awake: it hurts the hero, and a bullet hurts it
// Parts by the same name in every carrier and the boss.
inline constexpr Inst kHealthBarPart{"blood"};
inline constexpr Inst kBurstPart{"tarkesh"};
inline constexpr Inst kGlare{"vostek"};   // the white flash of a hit
inline constexpr Inst kProbe{"mm"};       // the bullet's hit probe, inside each bullet
inline constexpr Inst kBulletStop{"nn"};  // the one block that stops bullets
// The texts a pick-up slides across the stage; some stages name theirs apart.
inline constexpr Inst kAmmoText{"amoo"};
inline constexpr Inst kBulletSpeedText{"bullets"};
inline constexpr Inst kBulletSpeedTextAlt{"bullet"};  // stage 4's
inline constexpr Inst kMoveSpeedText{"spee"};
inline constexpr Inst kMoveSpeedTextAlt{"dosku"};  // stage 4's
inline constexpr Inst kHealthText{"health2"};
inline constexpr Inst kArmorText{"armorr"};
inline constexpr Inst kJumpText{"jumpy"};
inline constexpr Inst kShield{"sexa"};  // the armor's glow, following the hero
inline constexpr Inst kHoldTimeText{"ht"};
inline constexpr Inst kHoldTimer{"zaman"};  // stage 5: play() slows every frog and mover a while
inline constexpr Inst kHoldGlare{"nor"};    // stage 5: the tint over the stage while they crawl
}  // namespace inst

// Variables of clips' own that more than one file reaches.
namespace clipVar {
inline constexpr Var<double> kBobOrigin{"sy"};           // the _y a bobbing clip swings about
inline constexpr Var<double> kStep{"speed"};             // a mover's step one way: carriers `s` and `k`, the ship
inline constexpr Var<double> kStepBack{"speedxx"};       // its step the other way: carriers `s` and `k`
inline constexpr Var<double> kStepDown{"speedz"};        // carrier `z`'s step down
inline constexpr Var<double> kShotsOut{"laserCounter"};  // the gun's (`inst::kGun`) count of shots out
inline constexpr Var<double> kAngle{"ang"};              // a swinging clip's angle, radians; the ship's heading
inline constexpr Var<double> kOrbitAngle{"n"};           // carrier `z`'s angle round its centre, radians
inline constexpr Var<double> kOrbitRadius{"radius"};     // and its distance from it; absent while it patrols
}  // namespace clipVar

// The boss's own speeds, pixels a frame.
namespace bossVar {
inline constexpr Var<double> kLeft{"speedx"};    // on the top pass, and after a pause
inline constexpr Var<double> kRight{"speedxx"};  // on the bottom pass
}  // namespace bossVar

// The HUD's own number: the score it shows, raised by each coin.
namespace hudVar {
inline constexpr Var<double> kScore{"score"};
}  // namespace hudVar

// The hero's own variables, which the platforms read and correct.
namespace heroVar {
inline constexpr Var<double> kJump{"jump"};                       // upward speed; absent while he stands
inline constexpr Var<bool> kFall{.name = "fall", .truth = true};  // true while airborne
inline constexpr Var<double> kSpeed{"speed"};                     // walking step
inline constexpr Var<double> kJumpHeight{"jumpheight"};           // speed a jump starts with
inline constexpr Var<double> kMaxFall{"maxfall"};                 // fastest fall, negative
inline constexpr Var<bool> kLatch{.name = "kd", .truth = true};   // the jump key is spent
inline constexpr Var<bool> kWalk{.name = "walk", .truth = true};  // a walk key was held this frame
inline constexpr Var<rt::Sound> kJumpSound{"j"};                  // played as a jump starts
// His box before this frame's move, and a block's own box.
inline constexpr Var<double> kXMin{"xmin"};
inline constexpr Var<double> kXMax{"xmax"};
inline constexpr Var<double> kYMin{"ymin"};
inline constexpr Var<double> kYMax{"ymax"};
}  // namespace heroVar

// Finds a clip by path from `from`. A path that names nothing gives an
// empty handle, as the game expects. With checks on, a path from the main
// timeline that names nothing although its first clip is placed on the
// current frame is reported on standard error and counted: the owner has
// landed, so the rest of the path is misspelt or gone. Reach into parts that
// come and go with their parent's frames (the gun of the standing pose)
// with findPart instead.
rt::Ref find(const rt::Ref& from, Inst clip);
// The same for a path made as the game runs (a bullet's name).
rt::Ref find(const rt::Ref& from, std::string_view path);
// Finds a part that comes and goes with its parent's frames, or a clip that
// may rightly be missing: never reported.
inline rt::Ref findPart(const rt::Ref& from, Inst part) { return from.find(part.name); }

// Checks are on in debug builds; tests turn them on in every build.
void setPathChecks(bool on);
// How many paths have been reported since the checks were turned on.
int pathReports();

// Holding and letting go of the hero: `poyan` with the hold clip's frame.
void holdHero(const rt::Ref& root);     // held and hidden from this frame on
void releaseHero(const rt::Ref& root);  // the hold's frame 2 lets him go

}  // namespace game
