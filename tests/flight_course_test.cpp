// The flight's course after the mines: the beam's creep and withdrawal, the
// maze's scroll and its pushers, the laser battery's guns and beam frames,
// its pick-ups and the release of the formation. Each clip is played on its
// own here; the chain by frame numbers is the scenario flight_course.txt.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/names.h"
#include "game/timeline.h"
#include "runtime/keycodes.h"
#include "tests/support/game.h"

namespace {

using testsupport::Game;
namespace key = rt::key;

constexpr const char* kStandIn = "test.standIn";

// A three-frame clip stopped on frame 1, for the clips of the ship and the
// formation this test may run without.
void standIns(rt::Library& lib) {
  lib.drawing("test.art.box", "", rt::Rect::of(-10, 10, -10, 10));
  rt::Symbol& s = lib.clip(kStandIn, 3);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.place({.depth = 1, .symbol = "test.art.box", .last = 3});
  lib.linkage(kStandIn, kStandIn);
}

// The clip at `path`, or a stand-in attached in its place when the game
// does not have it.
rt::Ref need(Game& g, const std::string& parent, const std::string& name) {
  rt::Ref owner = parent.empty() ? g.root() : g.at(parent);
  if (rt::Ref real = owner.child(name)) return real;
  return owner.attach(kStandIn, name, 9000 + int(owner.raw()->children.size()));
}

// The flight with the smoke and the mines out of the way, so only the
// clip under test and the ship move anything.
struct Flight : Game {
  Flight() : Game(standIns) {
    enter(game::kFlight);
    game::var::kSmokeOn.set(root(), false);
    at(game::inst::kMineField).gotoAndStop(481);
  }
  rt::Ref ship() const { return at(game::inst::kShip); }
  // Moves the ship so that the centre of the box at `part` (a path from
  // the ship) sits on the stage point (x, y).
  void centre(game::Inst part, double x, double y) {
    const rt::Rect b = boxOf(part);
    ship().setX(ship().x() + x - (b.xmin + b.xmax) / 2);
    ship().setY(ship().y() + y - (b.ymin + b.ymax) / 2);
  }
  void park() { ship().setY(2000); }  // below everything on the course
};

bool shown(const Game& g, const std::string& path) { return !g.at(path).bounds(g.root()).empty; }

TEST(FlightBeam, CreepsInHoldsThenSlidesOutAndStartsTheBattery) {
  Flight g;
  g.park();
  EXPECT_FALSE(g.at("teg").isPlaying());
  EXPECT_FALSE(g.at("teg.tegh"));
  g.step(3);
  EXPECT_EQ(g.num("teg._currentframe"), 1);

  g.at("teg").play();
  for (int f = 2; f <= 40; ++f) {
    g.step();
    ASSERT_EQ(g.num("teg._currentframe"), f);
    ASSERT_NEAR(g.num("teg.tegh._x"), 0.8 * (f - 2), 1e-9) << "frame " << f;
  }
  // The harmful part is the beam, 64 x 423, within the stage's height.
  const rt::Rect beam = g.boxOf("teg.tegh.tegh2");
  EXPECT_NEAR(beam.xmax - beam.xmin, 64, 1e-6);
  EXPECT_NEAR(beam.ymax - beam.ymin, 423, 1e-6);
  EXPECT_LT(beam.xmin, 0);
  EXPECT_GT(beam.xmax, 60);
  g.step(30);
  EXPECT_EQ(g.num("teg._currentframe"), 40);
  EXPECT_TRUE(shown(g, "teg.tegh.tegh2"));

  g.at("teg").play();
  const double held = g.num("teg.tegh._x");
  for (int f = 41; f <= 55; ++f) {
    g.step();
    ASSERT_NEAR(g.num("teg.tegh._x"), held - 5 * (f - 40), 1e-9) << "frame " << f;
  }
  EXPECT_LT(g.boxOf("teg.tegh.tegh2").xmax, 0);  // already off the stage
  g.step();
  EXPECT_EQ(g.num("teg._currentframe"), 56);
  EXPECT_FALSE(g.at("teg.tegh"));

  g.step(33);
  EXPECT_EQ(g.num("teg._currentframe"), 89);
  EXPECT_FALSE(g.at("las").isPlaying());
  g.step();
  EXPECT_EQ(g.num("teg._currentframe"), 90);
  EXPECT_FALSE(g.at("teg").isPlaying());
  EXPECT_TRUE(g.at("las").isPlaying());
  g.step();
  EXPECT_EQ(g.num("las._currentframe"), 2);
  EXPECT_EQ(g.num("teg._currentframe"), 90);
}

TEST(FlightMaze, ScrollsInFromTheRightIsGoneAndSendsTheBeamBack) {
  Flight g;
  g.park();
  EXPECT_FALSE(g.at("enemy2.maxs"));
  g.at("enemy2").play();
  g.step();
  ASSERT_EQ(g.num("enemy2._currentframe"), 2);
  // Twelve pillars and 38 pushers, all of it to the right of the stage.
  int pillars = 0, pushers = 0;
  for (const auto& [k, child] : g.at("enemy2.maxs").raw()->children) {
    const std::string& sym = child->sym->name;
    pillars += sym.starts_with("flight.art.block");
    pushers += sym == "flight.mazePusher";
  }
  EXPECT_EQ(pillars, 12);
  EXPECT_EQ(pushers, 38);
  EXPECT_GE(g.boxOf("enemy2.maxs").xmin, 550);
  const double x2 = g.num("enemy2.maxs._x");
  g.step();
  EXPECT_NEAR(g.num("enemy2.maxs._x") - x2, -4.2, 1e-9);

  while (g.num("enemy2._currentframe") < 800) g.step();
  EXPECT_LT(g.boxOf("enemy2.maxs").xmax, 0);  // past the left edge before it goes
  g.step();
  EXPECT_FALSE(g.at("enemy2.maxs"));
  while (g.num("enemy2._currentframe") < 819) g.step();
  EXPECT_FALSE(g.at("teg").isPlaying());
  g.step();
  EXPECT_TRUE(g.at("teg").isPlaying());
  g.step(5);
  EXPECT_EQ(g.num("enemy2._currentframe"), 821);
  EXPECT_FALSE(g.at("enemy2").isPlaying());
}

// The pillars' stage boxes, in the strip's order.
std::vector<rt::Rect> pillars(const Game& g) {
  std::vector<rt::Rect> out;
  for (const auto& [k, child] : g.at("enemy2.maxs").raw()->children)
    if (child->sym->name.starts_with("flight.art.block")) out.push_back(rt::Ref(child).bounds(g.root()));
  return out;
}

// A ship against a face of a pillar is moved away from it by 7 at the
// sides and 5 at the ends, every frame; clear of the faces it is not moved.
TEST(FlightMaze, PushersMoveTheShipAwayFromTheirPillar) {
  enum Face { Left, Right, Top, Bottom, Clear };
  struct Case {
    const char* name;
    int pillar;  // 0: the first, standing on the bottom; 1: the second, hanging from the top
    Face face;
    double dx, dy;
  };
  const Case cases[] = {
      {"left side", 0, Left, -7, 0},   {"right side", 0, Right, 7, 0}, {"top end", 0, Top, 0, -5},
      {"bottom end", 1, Bottom, 0, 5}, {"clear", 0, Clear, 0, 0},
  };
  constexpr double kStep = 4.2;  // the pillars move before the pushers test
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flight g;
    g.park();
    g.at("enemy2").play();
    g.step();
    while (pillars(g)[c.pillar].xmin > 300) g.step();
    for (int n = 0; n < 3; ++n) {
      // Placed against the face where the pillar will be once it has moved.
      const rt::Rect p = pillars(g)[c.pillar], s = g.boxOf("spaceship");
      const double h = s.ymax - s.ymin, w = s.xmax - s.xmin;
      double x = 0, y = 0;  // the ship box's left and top
      switch (c.face) {
        case Left: x = p.xmin - kStep - w + 2, y = p.ymin + 30; break;
        case Right: x = p.xmax - kStep - 2, y = p.ymin + 30; break;
        case Top: x = p.xmin - kStep - 20, y = p.ymin - h + 4; break;
        case Bottom: x = p.xmin - kStep - 20, y = p.ymax - 4; break;
        case Clear: x = p.xmin - kStep - w - 12, y = p.ymin + 30; break;
      }
      g.ship().setX(g.ship().x() + x - s.xmin);
      g.ship().setY(g.ship().y() + y - s.ymin);
      const double x0 = g.ship().x(), y0 = g.ship().y();
      g.step();
      ASSERT_NEAR(g.ship().x() - x0, c.dx, 1e-9) << "frame " << n;
      ASSERT_NEAR(g.ship().y() - y0, c.dy, 1e-9) << "frame " << n;
    }
  }
}

// Flown by looking ahead at the next pillars and steering up or down to the
// nearest gap, the whole maze passes without a single sideways push: every
// gate leaves the ship at speed 4 the room to reach the next one.
TEST(FlightMaze, PassableAtTheShipsSpeed) {
  Flight g;
  g.ship().setX(200);
  g.ship().setY(258.6);
  g.at("enemy2").play();
  g.step();
  constexpr double kTop = 28, kBottom = 448;
  int sidePushes = 0, steered = 0;
  int held = 0;
  while (g.at("enemy2.maxs")) {
    const rt::Rect s = g.boxOf("spaceship");
    // The gate ahead: the pillars not yet passed that start within 30 px
    // of the nearest one.
    double gate = 1e9;
    for (const rt::Rect& p : pillars(g))
      if (p.xmax > s.xmin - 10) gate = std::min(gate, p.xmin);
    std::vector<rt::Rect> gatePillars;
    for (const rt::Rect& p : pillars(g))
      if (p.xmax > s.xmin - 10 && p.xmin < gate + 30) gatePillars.push_back(p);
    // The free spans of that gate, and the one nearest the ship.
    std::vector<std::pair<double, double>> free{{kTop, kBottom}};
    for (const rt::Rect& p : gatePillars) {
      std::vector<std::pair<double, double>> next;
      for (auto [a, b] : free) {
        if (p.ymin > a) next.push_back({a, std::min(b, p.ymin)});
        if (p.ymax < b) next.push_back({std::max(a, p.ymax), b});
      }
      free = next;
    }
    const double cy = (s.ymin + s.ymax) / 2;
    double target = cy, best = 1e9;
    for (auto [a, b] : free)
      if (b - a > 0 && std::abs((a + b) / 2 - cy) < best) best = std::abs((a + b) / 2 - cy), target = (a + b) / 2;
    const int want = target < cy - 3 ? key::kUp : target > cy + 3 ? key::kDown : 0;
    if (want != held) {
      if (held) g.p->keyUp(held);
      if (want) g.p->keyDown(want);
      held = want;
    }
    steered += want != 0;
    const double x0 = g.ship().x();
    g.step();
    if (std::abs(g.ship().x() - x0) > 1e-9) ++sidePushes;
    ASSERT_LT(g.num("enemy2._currentframe"), 821);
  }
  EXPECT_EQ(sidePushes, 0);
  EXPECT_NEAR(g.ship().x(), 200, 1e-9);
  EXPECT_GT(steered, 100);  // the maze made it climb and dive
}

// --- the laser battery -----------------------------------------------------------

struct Gun {
  const char* name;
  int loop, first, last;  // the loop and its beam frames
};
constexpr Gun kGuns[] = {
    {"laser", 32, 10, 18},  {"laser2", 45, 2, 10},   {"laser3", 32, 10, 18}, {"laser4", 45, 2, 10},
    {"laser5", 52, 16, 24}, {"laser6", 32, 10, 18},  {"laser7", 45, 2, 10},  {"laser8", 45, 2, 10},
    {"laser9", 32, 10, 18}, {"laser10", 32, 10, 18},
};

// Each gun loops for ever from the battery's start; its harmful part has a
// box only on the beam's nine frames, where it reaches most of the way
// across the stage's height from its turret.
TEST(FlightGuns, EachGunFiresNineFramesOfItsLoop) {
  Flight g;
  g.park();
  g.at("las").play();
  g.step();
  ASSERT_EQ(g.num("las._currentframe"), 2);
  for (int n = 0; n < 110; ++n) {
    for (const Gun& gun : kGuns) {
      const std::string path = std::string("las.lase.") + gun.name + ".gun";
      SCOPED_TRACE(path + " at step " + std::to_string(n));
      const int frame = n % gun.loop + 1;
      ASSERT_EQ(g.num(path + "._currentframe"), frame);
      const bool beam = frame >= gun.first && frame <= gun.last;
      const rt::Rect b = g.boxOf(path);
      ASSERT_EQ(!b.empty, beam);
      if (beam) {
        ASSERT_GT(b.ymax - b.ymin, 200);
        ASSERT_LT(b.xmax - b.xmin, 20);
        // From a turret below the HUD or on the bottom, across the middle.
        ASSERT_GE(b.ymin, 45);
        ASSERT_LE(b.ymax, 450);
        ASSERT_LT(b.ymin, 225);
        ASSERT_GT(b.ymax, 225);
      }
    }
    g.step();
  }
  EXPECT_EQ(g.num("las.lase.laser.gun._currentframe"), 110 % 32 + 1);
}

TEST(FlightGuns, TheBatteryScrollsLeftAndIsGoneFromFrame1132) {
  Flight g;
  g.park();
  EXPECT_FALSE(g.at("las.lase"));
  g.at("las").play();
  g.step();
  EXPECT_GE(g.boxOf("las.lase").xmin, 550);
  const double x2 = g.num("las.lase._x");
  g.step();
  EXPECT_NEAR(g.num("las.lase._x") - x2, -3.2, 1e-9);
  while (g.num("las._currentframe") < 1131) g.step();
  EXPECT_LT(g.boxOf("las.lase").xmax, 0);
  g.step();
  EXPECT_FALSE(g.at("las.lase"));
}

// Held on a turret's line across the stage's middle, the pilot is first
// hurt on the frame its gun's beam comes on, not by the turret or its lamp
// before; the beam `teg` hurts him too, and the maze's pillars never do.
TEST(FlightGuns, TheBeamsHurtThePilotThePillarsDoNot) {
  struct Case {
    const char* turret;
    int beamFirst, beamLast;
  };
  const Case cases[] = {{"laser", 10, 18}, {"laser2", 2, 10}, {"laser5", 16, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turret);
    Flight g;
    g.park();
    g.at("las").play();
    const std::string turret = std::string("las.lase.") + c.turret;
    g.step();
    // On the stage, its last beam just over.
    while (g.boxOf(turret).xmin > 300 || g.num(turret + ".gun._currentframe") != c.beamLast + 1) g.step();
    int frame = 0;
    for (int n = 0; n < 60 && !g.at(game::inst::kHurt).isPlaying(); ++n) {
      const rt::Rect t = g.boxOf(turret);
      g.centre(game::inst::kPilot, (t.xmin + t.xmax) / 2 - 3.2, 250);
      g.step();
      frame = int(g.num(turret + ".gun._currentframe"));
    }
    EXPECT_TRUE(g.at(game::inst::kHurt).isPlaying());
    EXPECT_EQ(frame, c.beamFirst);
  }

  Flight beam;
  beam.at("teg").play();
  beam.step(2);
  const rt::Rect b = beam.boxOf("teg.tegh.tegh2");
  beam.centre(game::inst::kPilot, b.xmax - 10, 250);
  beam.step();
  EXPECT_TRUE(beam.at(game::inst::kHurt).isPlaying());

  // Inside a pillar and held there against its pushers: no hurt.
  Flight maze;
  maze.at("enemy2").play();
  maze.step();
  for (int n = 0; n < 40; ++n) {
    const rt::Rect p = pillars(maze)[0];
    maze.centre(game::inst::kPilot, (p.xmin + p.xmax) / 2 - 4.2, p.ymin + 40);
    maze.step();
    ASSERT_FALSE(maze.at(game::inst::kHurt).isPlaying()) << n;
  }
}

// --- the pick-ups ------------------------------------------------------------------

struct PickupCase {
  const char* holder;
  double x, y, step;
};

TEST(FlightPickups, EnterWithTheBatteryAndMoveThemselves) {
  const PickupCase cases[] = {{"las.pavo", 732.4, 199.2, 6}, {"las.pavofan", 538.9, 322.1, 4}};
  Flight g;
  g.park();
  g.at("las").play();
  EXPECT_FALSE(g.at("las.pavo"));
  g.step();
  for (const PickupCase& c : cases) {
    SCOPED_TRACE(c.holder);
    EXPECT_DOUBLE_EQ(g.num(std::string(c.holder) + "._x"), c.x);
    EXPECT_DOUBLE_EQ(g.num(std::string(c.holder) + "._y"), c.y);
  }
  g.step(10);
  for (const PickupCase& c : cases) {
    SCOPED_TRACE(c.holder);
    EXPECT_NEAR(g.num(std::string(c.holder) + "._x"), c.x - 10 * c.step, 1e-9);
    EXPECT_DOUBLE_EQ(g.num(std::string(c.holder) + "._y"), c.y);
  }
  // The second health pick-up comes in with the release.
  g.at("las").gotoAndPlay(1159);
  g.step();
  EXPECT_EQ(g.num("las._currentframe"), 1160);
  EXPECT_DOUBLE_EQ(g.num("las.pavofan._x"), 643.5);
  EXPECT_DOUBLE_EQ(g.num("las.pavofan._y"), 98.1);
  EXPECT_EQ(g.num("las.pavofan.pavo2._currentframe"), 1);
  g.step();
  EXPECT_NEAR(g.num("las.pavofan._x"), 643.5 - 4, 1e-9);
}

// Taken by the pilot, a pick-up does its work once and turns to sparkles;
// the ship's body alone does not take it.
TEST(FlightPickups, ThePilotTakesThemOnce) {
  struct Case {
    const char* holder;
    bool byPilot;
    double speed;  // the ship's afterwards
    int bar;       // the life bar's frame afterwards, from 3
  };
  const Case cases[] = {
      {"las.pavo", true, 8, 3},
      {"las.pavofan", true, 4, 1},
      {"las.pavo", false, 4, 3},
      {"las.pavofan", false, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.holder) + (c.byPilot ? " by the pilot" : " by the body"));
    Flight g;
    rt::Ref pilot = need(g, game::inst::kShipBody.name, "circle");
    if (pilot.raw()->sym->name == kStandIn) {  // in the cockpit
      pilot.setX(68);
      pilot.setY(44);
    }
    g.at("las").play();
    g.step(60);  // both well on the stage
    g.at(game::inst::kLifeBar).gotoAndStop(3);
    const std::string item = std::string(c.holder) + ".pavo2";
    const rt::Rect it = g.boxOf(item);
    const double step = std::string(c.holder) == "las.pavo" ? 6 : 4;
    if (c.byPilot) {
      g.centre(game::inst::kPilot, (it.xmin + it.xmax) / 2 - step, (it.ymin + it.ymax) / 2);
    } else {
      // The body's nose on the item, the pilot well clear of it.
      const rt::Rect body = g.boxOf(game::inst::kShip), pilot = g.boxOf(game::inst::kPilot);
      g.ship().setX(g.ship().x() + it.xmin - step - body.xmax + 4);
      g.ship().setY(g.ship().y() + (it.ymin + it.ymax) / 2 - (body.ymin + body.ymax) / 2);
      ASSERT_LT(pilot.xmax + it.xmin - step - body.xmax + 4, it.xmin - 20);
    }
    g.step();
    EXPECT_EQ(game::clipVar::kStep.of(g.ship()), c.speed);
    EXPECT_EQ(g.num(std::string(game::inst::kLifeBar.name) + "._currentframe"), c.bar);
    EXPECT_EQ(g.num(item + "._currentframe"), c.byPilot ? 2 : 1);
    if (!c.byPilot) continue;
    EXPECT_TRUE(g.at(item).raw()->children.size() == 3) << "three sparkles";
    // Taken, it does nothing more: the bar stays as the next hurt leaves it.
    g.at(game::inst::kLifeBar).gotoAndStop(2);
    g.ship().setX(g.ship().x() - step);
    g.step();
    EXPECT_EQ(g.num(std::string(game::inst::kLifeBar.name) + "._currentframe"), 2);
  }
}

// Frame 1160 sets the formation going with the ram out; 1161 stops and
// calls the slide, once.
TEST(FlightGuns, TheBatteryReleasesTheFormation) {
  Flight g;
  g.park();
  rt::Ref mm = need(g, "", game::inst::kFormation.name);
  rt::Ref ram = need(g, game::inst::kShipBody.name, "qeldaron");
  rt::Ref slide = need(g, "", game::inst::kKillAll.name);
  g.at("las").gotoAndPlay(1158);
  g.step();
  EXPECT_EQ(g.num("las._currentframe"), 1159);
  EXPECT_NE(g.num("speed"), 5);
  EXPECT_EQ(mm.currentFrame(), 1);
  g.step();
  EXPECT_EQ(g.num("las._currentframe"), 1160);
  EXPECT_EQ(g.num("speed"), 5);
  EXPECT_EQ(mm.currentFrame(), 2);
  EXPECT_FALSE(mm.isPlaying());
  EXPECT_TRUE(ram.isPlaying());
  EXPECT_FALSE(slide.isPlaying());
  g.step();
  EXPECT_EQ(g.num("las._currentframe"), 1161);
  EXPECT_TRUE(slide.isPlaying());
  g.step(3);
  EXPECT_EQ(g.num("las._currentframe"), 1161);
  EXPECT_FALSE(g.at("las").isPlaying());
}

}  // namespace
