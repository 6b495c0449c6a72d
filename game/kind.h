// Kinds of object and the stage rosters built from them.
//
// A kind is everything about one sort of object in one file: the symbols
// and drawings it needs, the handlers a placed instance gets, the phase its
// per-frame handler runs in, the layer its picture is drawn in, and the
// touch the hero's update tests, if any. The file registers it with
// GAME_KIND; nothing else needs to know it exists.
//
// A roster is one stage frame as a table of rows, each naming a kind,
// listed from the top of the display list down: in its phase a row runs
// before the rows after it, and in its band it is drawn over them. One
// placer reads them all: it builds each kind that some row uses, works out
// every depth from the phase and layer, and hands the hero the touches of
// the kinds his stage holds.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/names.h"
#include "runtime/clip.h"
#include "runtime/symbol.h"

namespace game {

// When a kind's per-frame handler runs on a stage frame, first to last.
// The runtime runs handlers from the top of the display list down, so each
// phase is a band of depths, the earliest phase the highest.
enum class Phase {
  BeforeHero,   // acts on the hero before he moves this frame
  Hero,         // the hero's own update
  HeroGear,     // what he carries: the hold, the fire key, the bullet template
  Enemies,      // carriers, frogs and what steers them: drawn over the platforms
  Items,        // coins and pick-ups the hero touches: drawn under the enemies
  AfterHero,    // platforms: they correct him after he moved
  AfterBlocks,  // side pushers, after the platforms
  None,         // runs nothing: placed by its layer alone
};

// Where a kind's picture is drawn, bottom to top, for the kinds whose phase
// does not already decide it.
enum class Layer {
  Backdrop,   // the stage's scenery
  Platforms,  // what the hero stands on
  Front,      // over the hero
};

// A stage box in stage pixels: a row that gives one has the kind's picture
// box stretched onto it.
struct Box {
  double x0, x1, y0, y1;
};

// The name of a number a row passes to its kind.
struct Param {
  const char* name;
};

// The numbers rows pass, each read by the kinds that take it.
namespace param {
inline constexpr Param kPush{"push"};              // a pusher's shove, pixels a frame; negative: to the left
inline constexpr Param kSpeed{"speed"};            // carrier `s`'s first step
inline constexpr Param kBound{"bound"};            // carrier `s`'s far end
inline constexpr Param kOrbit{"orbit"};            // 1: carrier `z` orbits its centre
inline constexpr Param kFixedSpeed{"fixedSpeed"};  // the stage's own bullet speed; 0: the root's
inline constexpr Param kDx{"dx"};                  // a ship edge's shove across, pixels a frame
inline constexpr Param kDy{"dy"};                  // and down
}  // namespace param

// Numbers a row passes to its kind, by name.
struct Params {
  std::vector<std::pair<Param, double>> values;
  Params() = default;
  Params(std::initializer_list<std::pair<Param, double>> v) : values(v) {}
  double get(Param key, double otherwise = 0) const;
};

struct Row {
  const char* kind;
  Inst name{""};  // instance name, may be empty
  double x = 0, y = 0, xscale = 100, yscale = 100, rotation = 0;
  std::optional<Box> box;  // replaces x, y and the scales when given
  Params params;
  std::optional<Phase> phase;  // this instance runs in another phase than its kind
  int through = 0;             // kept on up to this later frame, the same instance; 0: its roster's frame only
};

struct Roster {
  int frame;              // main-timeline frame of the stage
  std::vector<Row> rows;  // the first runs first in its phase, and is drawn over the rest of its band
};

// What the hero's update tests at its end; the kinds on his stage that have
// one are tested in increasing rank.
struct Touch {
  int rank;
  void (*test)(const rt::Ref& hero);
};

// What a kind's handlers may need to know of the stage frame it stands on.
struct Stage {
  int frame = 0;
  std::vector<Touch> touches;  // in the order the hero tests them
};

struct Kind {
  const char* id;                             // what roster rows call it
  void (*build)(rt::Library& lib) = nullptr;  // its symbols and drawings, run once
  const char* symbol = nullptr;               // what a row places; none: a touch alone
  Phase phase = Phase::None;
  Layer layer = Layer::Backdrop;
  rt::Handlers (*handlers)(const Row& row, const Stage& stage) = nullptr;
  // The box of its picture around the registration point, as the SVG's
  // viewBox gives it (a test holds them together); needed by rows that
  // give a stage box.
  std::optional<rt::Rect> box;
  // The drawing alone, for an instance that runs ahead of the hero while
  // its layer is below him: the picture is then drawn apart, in its layer,
  // and the instance carries it transparent.
  const char* picture = nullptr;
  std::optional<Touch> touch;
};

// Registration, from the kind's own file and from each roster file; a
// family registers all its variants at once.
bool registerKind(const Kind& k);
bool registerKinds(const std::vector<Kind>& family);
bool registerRoster(Roster r);
#define GAME_KIND_CAT2(a, b) a##b
#define GAME_KIND_CAT(a, b) GAME_KIND_CAT2(a, b)
#define GAME_KIND(...) \
  [[maybe_unused]] static const bool GAME_KIND_CAT(kindRegistered_, __LINE__) = ::game::registerKind(__VA_ARGS__)
#define GAME_KINDS(...) \
  [[maybe_unused]] static const bool GAME_KIND_CAT(kindsRegistered_, __LINE__) = ::game::registerKinds(__VA_ARGS__)
#define GAME_ROSTER(...) \
  [[maybe_unused]] static const bool GAME_KIND_CAT(rosterRegistered_, __LINE__) = ::game::registerRoster(__VA_ARGS__)

// The kind of that id; a missing one is a programming error (throws).
const Kind& kind(std::string_view id);
// The roster of a stage frame, or null.
const Roster* rosterOn(int frame);
// The first row of that kind on a frame's roster, or null.
const Row* rowOf(int frame, std::string_view kindId);
// Every roster, by frame.
std::vector<const Roster*> rosters();

// Builds the kinds the rosters use and places every row on the main
// timeline. An unknown kind, a box row without a kind box, or a picture that
// would be drawn in the wrong layer is a programming error (throws).
void placeRosters(rt::Library& lib);

// The depth band of a phase and of a layer (the first depth of each).
int phaseDepth(Phase p);
int layerDepth(Layer l);

}  // namespace game
