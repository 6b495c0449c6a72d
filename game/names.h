// Every root variable, instance name and clip variable the game's code
// reaches by name, spelt once. Scripts, saves and tests see these exact
// names, so the strings never change; the constants give them meaning.
#pragma once

#include <memory>
#include <string_view>

#include "runtime/clip.h"
#include "runtime/player.h"

namespace game {

// A root or clip variable reached by name, typed by what the game keeps in
// it, so that reading a flag as a number (or setting a number as a flag)
// does not compile. Scripts, saves and tests see the plain `name`.
template <class T>
struct Var;

// A number: a count, a speed, a score (which may hold the text a record
// gave it, hence `value`).
template <>
struct Var<double> {
  const char* name;
  double of(const rt::Ref& r) const { return r.num(name); }
  rt::Value value(const rt::Ref& r) const { return r.get(name); }
  void set(const rt::Ref& r, const rt::Value& v) const { r.set(name, v); }
  void unset(const rt::Ref& r) const { r.unset(name); }  // back to no value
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

// An object kept in a variable: a sound a clip starts again later.
template <>
struct Var<rt::Sound> {
  const char* name;
  std::shared_ptr<rt::Sound> of(const rt::Ref& r) const { return r.get(name).object<rt::Sound>(); }
  void set(const rt::Ref& r, std::shared_ptr<rt::Sound> s) const {
    r.set(name, rt::Value(std::shared_ptr<rt::Object>(std::move(s))));
  }
};

// Properties every clip (or text field) has, as scripts spell them.
namespace prop {
inline constexpr const char* kText = "text";  // a text field's text
inline constexpr const char* kAlpha = "_alpha";
inline constexpr const char* kXScale = "_xscale";
inline constexpr const char* kYScale = "_yscale";
inline constexpr const char* kRotation = "_rotation";
inline constexpr const char* kName = "_name";
inline constexpr const char* kHeight = "_height";
inline constexpr const char* kQuality = "_quality";  // the root's picture quality
}  // namespace prop

// Variables of the main timeline.
namespace var {
inline constexpr Var<double> kCameFrom{"nok"};               // 3 from the title or game over, 1 from play
inline constexpr Var<double> kScore{"sv"};                   // the score
inline constexpr Var<double> kLoadedScore{"niknik"};         // the score the last LOAD read
inline constexpr Var<double> kLevelReached{"levelReached"};  // the last stage completed
inline constexpr Var<bool> kSmokeOn{"trelpavo"};             // 1 turns the ship's smoke on
inline constexpr Var<double> kPuffSerial{"i"};               // numbers the smoke puffs
inline constexpr const char* kTitleMusic = "mySound";        // the title's music, a sound object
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
inline constexpr const char* kSmokeTimer = "smokeTimer";     // the id of the smoke's interval timer
inline constexpr const char* kMakeSmoke = "create";          // function: one puff of smoke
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
}  // namespace var

// Instances on the main timeline, and paths into them.
namespace inst {
inline constexpr const char* kHero = "circle";
inline constexpr const char* kHold = "akh";                         // freezes the hero while held
inline constexpr const char* kBullet = "laser";                     // the bullet template
inline constexpr const char* kGunKick = "circle.mc.as0.as2.as4";    // the collar's recoil
inline constexpr const char* kShotsOut = "circle.mc.laserCounter";  // the gun's count of shots out
inline constexpr const char* kPortal = "exit";
inline constexpr const char* kPortalZone = "exit.mame";  // touching it leaves the stage
inline constexpr const char* kRocket = "moshak";
inline constexpr const char* kLaunch = "mc";  // the rocket's take-off on the main timeline
inline constexpr const char* kParkedHelicopter = "sleep";
inline constexpr const char* kTakeOff = "hhhh";  // the helicopter's take-off
inline constexpr const char* kSpringPad = "vax";
inline constexpr const char* kBarrier = "ohyes";  // opened by the spring pad
inline constexpr const char* kBoss = "enem";
inline constexpr const char* kStartDim = "star";
inline constexpr const char* kStartPortal = "abc";
inline constexpr const char* kBanner = "dr";
inline constexpr const char* kStartDelay = "startDelay";
inline constexpr const char* kHud = "men";
inline constexpr const char* kHudScore = "men.score";
inline constexpr const char* kLifeBar = "men.sosmar";
inline constexpr const char* kDeathCloud = "badal";
inline constexpr const char* kHaraKiri = "hara";
inline constexpr const char* kHurt = "vayvay";
inline constexpr const char* kWhiteOut = "gameover";  // the fade to the game-over screen
inline constexpr const char* kShip = "spaceship";
inline constexpr const char* kShipBody = "spaceship.mooo";
inline constexpr const char* kShipSpeed = "spaceship.speed";  // the ship's own step, pixels a frame
inline constexpr const char* kFarStrip = "farStrip";          // the flight's far background strip
inline constexpr const char* kFarStripCopy = "image3";        // its copy, kept to its left
inline constexpr const char* kNearStrip = "nearStrip";        // the near strip, over the far one
inline constexpr const char* kNearStripCopy = "image2";       // its copy, kept to its left
inline constexpr const char* kCursor = "cors";
inline constexpr const char* kScoreCopy = "sasa";            // the interlude's hidden score text
inline constexpr const char* kScoreCarry = "savegame.trel";  // the score carried into stage 2
inline constexpr const char* kOptions = "sounder";
// The options panel's buttons: the three qualities and the two window sizes.
inline constexpr const char* kOptionLow = "low";
inline constexpr const char* kOptionMedium = "medium";
inline constexpr const char* kOptionBest = "best";
inline constexpr const char* kOptionSmall = "small";
inline constexpr const char* kOptionLarge = "large";
inline constexpr const char* kShade = "shado";
inline constexpr const char* kClearBanner = "al";  // the exit key's holder: frame 2 shows the key
inline constexpr const char* kExitKey = "al.exitKey";
inline constexpr const char* kWellDone = "akhar";        // "WELL   DONE  !" slides across
inline constexpr const char* kRocketWellDone = "salam";  // the same slide, stage 6's
inline constexpr const char* kExitFade = "xfx";          // the fade whose end enters the next frame
inline constexpr const char* kRocketFade = "sexy";       // the same fade, stage 6's
inline constexpr const char* kEnding = "domagh";         // the final stage's ending
inline constexpr const char* kShake = "offf";            // play() shakes the stage
// The flight's course, in the order it comes into play.
inline constexpr const char* kMineField = "mins";
inline constexpr const char* kBeam = "teg";
inline constexpr const char* kMaze = "enemy2";
inline constexpr const char* kGuns = "las";
inline constexpr const char* kKillAll = "akhar2";  // "KILL  ALL  THE  FROGS" slides across
inline constexpr const char* kFormation = "mm";
inline constexpr const char* kGoalLine = "goal";
inline constexpr const char* kGoalTimer = "mv";  // its last frame starts the fade
inline constexpr const char* kFlightFade = "xfy";
inline constexpr const char* kPilot = "spaceship.mooo.circle";          // the hero aboard
inline constexpr const char* kFrontWeapon = "spaceship.mooo.qeldaron";  // play() puts the ram out
inline constexpr const char* kHull = "spaceship.mooo.spaceship2.zarbe";
inline constexpr const char* kHullPicture = "spaceship.mooo.spaceship2.sak";
inline constexpr const char* kShipSpeedPickup = "pavo";
inline constexpr const char* kHealthPickup = "pavofan";
// The final stage.
inline constexpr const char* kDark = "dark";
inline constexpr const char* kBossHold = "mdm";       // keeps the boss still for 20 frames after the start
inline constexpr const char* kAttackPause = "pavog";  // the boss's pause to strike
inline constexpr const char* kEscortTimer = "mami";
inline constexpr const char* kEscortTop = "topenem";
inline constexpr const char* kEscortRight = "xxxx";
inline constexpr const char* kEscortBottom = "xxxxy";
inline constexpr const char* kGroundBlast = "kl";
inline constexpr const char* kBossWreck = "king";
// The boss's parts that other clips reach: they come and go with its frames.
inline constexpr const char* kBossSpot = "enem.zarbe";          // the weak spot
inline constexpr const char* kBossRotor = "enem.hele1.hele2";   // 2 runs the rotor, 84 the strike
inline constexpr const char* kBossBeam = "enem.plasma";         // frame 2: the beam is on
inline constexpr const char* kBossCharge = "enem.plasma2.led";  // its frame 12 turns the beam on
inline constexpr const char* kWinWatch = "winWatch";
inline constexpr const char* kEndLine = "endLine";
inline constexpr const char* kEndingFade = "xfx2";
// The carriers.
inline constexpr const char* kCarrierS = "s";
inline constexpr const char* kCarrierB = "b";
inline constexpr const char* kCarrierBQ = "bq";  // b's kind, on stages 3 to 5
inline constexpr const char* kCarrierZ = "z";
inline constexpr const char* kCarrierA = "a";
inline constexpr const char* kCarrierK = "k";
inline constexpr const char* kDive = "k.k2";      // k's body: play() dives
inline constexpr const char* kGlare = "vostek";   // the white flash of a hit
inline constexpr const char* kProbe = "mm";       // the bullet's hit probe, inside each bullet
inline constexpr const char* kBulletStop = "nn";  // the one block that stops bullets
// The texts a pick-up slides across the stage; some stages name theirs apart.
inline constexpr const char* kAmmoText = "amoo";
inline constexpr const char* kBulletSpeedText = "bullets";
inline constexpr const char* kBulletSpeedTextAlt = "bullet";  // stage 4's
inline constexpr const char* kMoveSpeedText = "spee";
inline constexpr const char* kMoveSpeedTextAlt = "dosku";  // stage 4's
inline constexpr const char* kHealthText = "health2";
inline constexpr const char* kArmorText = "armorr";
inline constexpr const char* kJumpText = "jumpy";
inline constexpr const char* kShield = "sexa";  // the armor's glow, following the hero
inline constexpr const char* kHoldTimeText = "ht";
inline constexpr const char* kHoldTimer = "zaman";  // stage 5: play() slows every frog and mover a while
inline constexpr const char* kHoldGlare = "nor";    // stage 5: the tint over the stage while they crawl
}  // namespace inst

// Variables of clips' own that more than one file reaches.
namespace clipVar {
inline constexpr Var<double> kBobOrigin{"sy"};      // the _y a bobbing clip swings about
inline constexpr Var<double> kStep{"speed"};        // a mover's step one way: carrier `s`, the ship
inline constexpr Var<double> kStepBack{"speedxx"};  // carrier `s`'s step the other way
}  // namespace clipVar

// The boss's own speeds, pixels a frame.
namespace bossVar {
inline constexpr const char* kLeft = "speedx";    // on the top pass, and after a pause
inline constexpr const char* kRight = "speedxx";  // on the bottom pass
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
// with rt::Ref::find instead.
rt::Ref find(const rt::Ref& from, std::string_view path);

// Checks are on in debug builds; tests turn them on in every build.
void setPathChecks(bool on);
// How many paths have been reported since the checks were turned on.
int pathReports();

// Holding and letting go of the hero: `poyan` with the hold clip's frame.
void holdHero(const rt::Ref& root);     // held and hidden from this frame on
void releaseHero(const rt::Ref& root);  // the hold's frame 2 lets him go

}  // namespace game
