// The hero, the platforms he stands on and his gun: symbol names, the
// per-stage tables the stage frames are built from, and the builders.
#pragma once

#include <string>
#include <vector>

#include "runtime/clip.h"
#include "runtime/symbol.h"

namespace hero {

// Symbols other subsystems reach into (the hurt detector and the bullet's
// probe get their handlers from the hazard and hit-list code).
inline constexpr const char* kHero = "hero.circle";
inline constexpr const char* kHurtBox = "hero.unzarbe";
inline constexpr const char* kBullet = "hero.laser";
inline constexpr const char* kProbe = "hero.mm";
inline constexpr const char* kHold = "hero.akh";

// The hero's placed scale on every stage frame.
inline constexpr double kScaleX = 89, kScaleY = 94.8;

// What the hero's update tests at its end, in table order.
enum class Touch { Portal, Rocket, Sleep, Spring };

struct HeroStart {
  int frame;     // main-timeline frame of the stage
  double x, y;   // start position
  std::vector<Touch> touches;
  double fixedBulletSpeed;  // > 0: this stage's bullet ignores `speedbb`
};

// Which drawing a block carries. The ghost is a thin platform whose picture
// is drawn apart from it (below the hero) because the block itself has to
// sit above the hero in the per-frame order.
enum class BlockArt { Ground, Ledge, Thin, ThinGhost, Spring };

struct BlockRow {
  int frame;
  std::string name;  // instance name, may be empty
  BlockArt art;
  double x0, x1, y0, y1;  // box in stage pixels
  double regY;            // the block's own _y
  bool beforeHero;        // runs its rules before the hero's update
};

struct PusherRow {
  int frame;
  std::string name;
  double x0, x1, y0, y1;
  double push;     // added to the hero's _x while he overlaps
  bool barrier;    // two frames, the second empty (stage 7's `ohyes`)
};

// Scenery drawn behind everything on a stage frame.
struct SceneryRow {
  int frame;
  std::string art;  // under assets/art/
  double x, y, xscale, yscale;
};

const std::vector<HeroStart>& heroStarts();
const std::vector<BlockRow>& blockRows();
const std::vector<PusherRow>& pusherRows();
const std::vector<SceneryRow>& sceneryRows();

// Root depths (the stage content range is 400-699). Per-frame handlers run
// newest first and a frame creates its clips in increasing depth, so every
// clip that must act after the hero's update sits below him.
namespace depth {
inline constexpr int kScenery = 400;      // 400-419
inline constexpr int kPlatformArt = 420;  // 420-429: pictures of ghost blocks
inline constexpr int kPushers = 430;      // 430-449: run after the blocks
inline constexpr int kBlocks = 450;       // 450-469: run after the hero
inline constexpr int kBulletTemplate = 480;
inline constexpr int kFireKey = 482;
inline constexpr int kHold = 490;         // the hold acts after the hero
inline constexpr int kHero = 500;
inline constexpr int kEarlyBlocks = 510;  // 510-519: run before the hero
}  // namespace depth

// Builders, called from buildPlayer in this order.
void buildHeroSymbols(rt::Library& lib);
void buildWeaponSymbols(rt::Library& lib);
void buildBlockSymbols(rt::Library& lib);
void placeStages(rt::Library& lib);

// Block and pusher rules, exposed for the rosters and the tests.
void blockRules(const rt::Ref& block);
void pusherRule(const rt::Ref& pusher, double push);

}  // namespace hero
