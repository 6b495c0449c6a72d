// The boxes that decide hits, landings and touches, held against the
// figures the game's design gives them: first each drawing's own box as
// read from its SVG (hit zones, weak spots, poses, blocks, coins, items),
// then a few boxes measured on the stage where the design gives them in
// stage pixels. A zone drawn a few pixels short fails here by name.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "game/game.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using testsupport::Game;

// A drawing's box in its own units. Where only a size is given, the origin
// is not checked; `scale` turns the units into the pixels the figure was
// given in (a part drawn inside a scaled clip).
struct Given {
  const char* art;  // the file under assets/art, without .svg (or the symbol, for a box drawn in code)
  std::optional<double> x, y;
  std::optional<double> w;  // not checked where only a height is given
  double h;
  double tolerance = 0.01;
  double scaleX = 1, scaleY = 1;
};

constexpr double kAbout = 1;  // "about" in pixels
constexpr std::nullopt_t kAny = std::nullopt;

const Given kGiven[] = {
    // The hero's poses, his hurt detector and his bullet's probe.
    {"hero/stand", -35, -57, 90, 105, 0.5},
    {"hero/box_stand", -35, -57, 90, 105, 0.5},
    {"hero/box_walk", -36, -32, 74, 75, 0.5},
    {"hero/jump", -51, -36, 87, 84, 0.5},
    {"hero/box_jump", -51, -36, 87, 84, 0.5},
    {"hero/unzarbe", 0, 0, 23.35, 46.45},
    {"hero/streak", kAny, kAny, 12.5, 15, 0.5},
    // Blocks and pushers: stretched onto their stage boxes, so only their
    // sizes are given.
    {"stage/ground", kAny, kAny, 887, 49, kAbout},
    {"stage/platform", kAny, kAny, 126, 16, kAbout},
    {"stage/ledge", kAny, kAny, 261, 43, kAbout},
    {"stage/pusher", kAny, kAny, 48, 120},
    {"stage/spring", kAny, kAny, 202, 75, kAbout},
    {"stage/parked_helicopter", kAny, kAny, 150, 134, kAbout},
    // A coin lies right of and below its origin.
    {"stage/coin", 0, 0, 16, 16, kAbout},
    // The bounce wall's bar.
    {"enemies/wall", kAny, kAny, 14, 628.1},
    // Carriers: hurt zones and weak spots, in their bodies' units.
    {"enemies/s2_zarbe", -34, 10, 68, 38},
    {"enemies/b2_zarbe", -38, 6, 76, 40},
    {"enemies/a2_zarbe", -38, 8, 76, 40},
    {"enemies/kxx_zarbe", -58, -14, 70, 28},
    {"enemies/s3", -11, 14, 22, 22},
    {"enemies/b3", -11, 15, 22, 22},
    {"enemies/a3", -11, 18, 22, 22},
    {"enemies/k3", -5, 26, 22, 22},
    {"enemies/dive_trigger", -1.35, 0, 2.7, 383},
    {"enemies/blood_full", kAny, kAny, 51, 6, kAbout},
    // Hazards.
    {"hazards/ena_wire", -531, 27.8, 527, 1},
    {"hazards/tt_ttt", kAny, kAny, 111, 37, kAbout},
    {"hazards/zurdo2", kAny, kAny, 73, 80, kAbout},
    {"hazards/jogh_mama", kAny, kAny, 66, 66, kAbout},
    {"hazards/jogh_owl", kAny, kAny, 66, 66, kAbout},
    {"hazards/charkh_dan", kAny, kAny, 36, 37, kAbout, 1.251, 1.182},
    // The boss's weak spot, at the boss's scale.
    {"boss/spot", kAny, kAny, 47, 44, kAbout, 0.552, 0.561},
    // Pick-ups.
    {"items/ammo", kAny, kAny, 55, 29, kAbout},
    {"items/bullet_speed", kAny, kAny, 55, 29, kAbout},
    {"items/armor", kAny, kAny, 55, 29, kAbout},
    {"items/jump", kAny, kAny, 55, 29, kAbout},
    {"items/move_speed", kAny, kAny, 42, 41, kAbout},
    {"items/health", kAny, kAny, 42, 41, kAbout},
    {"items/hold_time", kAny, kAny, 42, 41, kAbout},
    // The flight: the beam's barrier and the two strips' widths.
    {"flight/beam", kAny, kAny, 64, 423, kAbout},
    {"flight/far_strip", 0, kAny, 842.2, 450, 0.01},
    {"flight/near_strip", 0, kAny, 1632.8, 282.1, 0.01},
};

// Boxes the game draws in code rather than in a file: `art` is the
// drawing's symbol.
const Given kDrawnInCode[] = {
    // The formation's leading strip, and the boss's sensor line, about 286
    // px under it at its scale.
    {"flight.art.strip", kAny, kAny, 95, 640},
    {"boss.art.sensor", kAny, 0, kAny, 286, kAbout, 0.552, 0.561},
};

void expectBox(const rt::Symbol* used, const Given& g) {
  ASSERT_NE(used, nullptr) << "no drawing of the game uses it";
  const rt::Rect& b = used->box;
  ASSERT_FALSE(b.empty);
  if (g.w) {
    EXPECT_NEAR(b.width() * g.scaleX, *g.w, g.tolerance);
  }
  EXPECT_NEAR(b.height() * g.scaleY, g.h, g.tolerance);
  if (g.x) {
    EXPECT_NEAR(b.xmin * g.scaleX, *g.x, g.tolerance);
  }
  if (g.y) {
    EXPECT_NEAR(b.ymin * g.scaleY, *g.y, g.tolerance);
  }
}

TEST(Boxes, EachDrawingHasItsGivenBox) {
  rt::Library lib;
  game::build(lib);
  ASSERT_EQ(lib.loadArt(std::string(MURKVALE_ASSETS) + "/art"), "");
  for (const Given& g : kGiven) {
    SCOPED_TRACE(g.art);
    const rt::Symbol* used = nullptr;
    for (const auto& [name, s] : lib.symbols())
      if (s->kind == rt::SymbolKind::Drawing && s->art == g.art) used = s.get();
    expectBox(used, g);
  }
  for (const Given& g : kDrawnInCode) {
    SCOPED_TRACE(g.art);
    expectBox(lib.find(g.art), g);
  }
  // The boss's spot lies left of and above its origin.
  const rt::Symbol* spot = nullptr;
  for (const auto& [name, s] : lib.symbols())
    if (s->art == "boss/spot") spot = s.get();
  ASSERT_NE(spot, nullptr);
  EXPECT_LE(spot->box.xmax, 0);
  EXPECT_LE(spot->box.ymax, 0);
}

// Boxes given in stage pixels, measured where the game places them: the
// hero's poses around his registration point (his hurt box in each is
// pinned beside the blocks' tests) and the touch zones that end a stage.
TEST(Boxes, StageBoxesWhereTheGamePlacesThem) {
  struct Around {
    const char* pose;
    double x0, x1, y0, y1;      // the figure
    double hx0, hx1, hy0, hy1;  // its hurt detector
  };
  const Around poses[] = {
      {"stand", -35, 55, -57, 48},
      {"walk", -36, 37, -32, 42},
      {"jump", -51, 36, -36, 48},
  };
  Game g;
  g.ready(game::kStage1);
  rt::Ref hero = g.hero();
  for (const Around& p : poses) {
    SCOPED_TRACE(p.pose);
    hero.gotoAndStop(p.pose);
    const double x = hero.x(), y = hero.y();
    const rt::Rect b = g.box();
    const double tol = 0.8;
    EXPECT_NEAR(b.xmin - x, p.x0, tol);
    EXPECT_NEAR(b.xmax - x, p.x1, tol);
    EXPECT_NEAR(b.ymin - y, p.y0, tol);
    EXPECT_NEAR(b.ymax - y, p.y1, tol);
  }

  // The portal's touch zone, about 58 x 59 around the portal (open on its
  // frame 15), and the final stage's parked helicopter and spring pad.
  const struct {
    int stage;
    const char *path, *openOn;
    double x0, x1, y0, y1, tol;
  } zones[] = {
      {game::kStage1, "exit.mame", "exit", 484.9 - 29, 484.9 + 29, 249.2 - 29.5, 249.2 + 29.5, 1.5},
      {game::kStage7, "sleep", nullptr, 77, 227, 284, 418, 1},
      {game::kStage7, "vax", nullptr, 18.1, 220.1, 342.6, 417.6, 0.1},
      {game::kStage7, "ohyes", nullptr, 185.2, 233.2, -87.0, 631.2, 0.1},
      // The flight's goal line, a pixel wide.
      {game::kFlight, game::inst::kGoalLine.name, nullptr, -2600.1, -2599.1, -352.6, 649, 0.1},
  };
  for (const auto& z : zones) {
    SCOPED_TRACE(z.path);
    Game s;
    s.enter(z.stage);
    s.step();
    if (z.openOn) s.at(z.openOn).gotoAndStop(15);
    const rt::Rect b = s.boxOf(z.path);
    ASSERT_FALSE(b.empty);
    EXPECT_NEAR(b.xmin, z.x0, z.tol);
    EXPECT_NEAR(b.xmax, z.x1, z.tol);
    EXPECT_NEAR(b.ymin, z.y0, z.tol);
    EXPECT_NEAR(b.ymax, z.y1, z.tol);
  }
}

}  // namespace
