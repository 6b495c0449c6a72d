// What a bullet strikes: the order of the hit list, one target a bullet,
// the effects of each sort of row, and the hit glare. Carriers, frogs and
// the final stage's frog holders are small stand-ins under the real names;
// the block `nn`, the glare and the shake are the stage's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/look.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;

void standIns(rt::Library& lib) {
  lib.drawing("test.box", "", rt::Rect::of(-6, 6, -6, 6));
  auto link = [&](const char* name) { lib.linkage(name, name); };
  lib.clip("test.holder", 1);
  link("test.holder");
  // A weak spot: shown and stopped on frame 1, empty for 19 frames after.
  rt::Symbol& spot = lib.clip("test.spot", 20);
  spot.script(1, [](Ref self) { self.stop(); });
  spot.place({.depth = 1, .symbol = "test.box"});
  link("test.spot");
  // A stepped bar and a one-shot burst.
  lib.clip("test.bar", 5).stopEveryFrame();
  link("test.bar");
  lib.clip("test.burst", 11).script(1, [](Ref self) { self.stop(); });
  link("test.burst");
  // A frog: alive on frame 1, empty on "dead".
  rt::Symbol& frog = lib.clip("test.frog", 2);
  frog.stopEveryFrame();
  frog.label(2, "dead");
  frog.place({.depth = 1, .symbol = "test.box"});
  link("test.frog");
  // A final-stage holder: hidden on frame 1, its frog shown on frame 2.
  rt::Symbol& v = lib.clip("test.v", 2);
  v.stopEveryFrame();
  v.place({.depth = 1, .symbol = "test.box", .first = 2, .last = 2});
  link("test.v");
}

// The stage's block `nn` on stages 2 to 5, and a spot clear of it.
constexpr double kOpenX = 275, kOpenY = 150;

struct Game : testsupport::Game {
  Game() : testsupport::Game(standIns) {}
  int depth = 7000;  // every stand-in a depth of its own

  std::vector<Ref> ours;  // the stand-ins made so far

  // A stand-in at `path`, replacing what was there. The parts before it are
  // holders at the origin, so (x, y) is in stage pixels; a holder made
  // earlier is reused, a clip the stage placed under the first name is taken
  // away.
  Ref put(const std::string& path, const char* linkage, double x, double y) {
    Ref at = root();
    size_t from = 0;
    for (;;) {
      const size_t dot = path.find('.', from);
      const bool last = dot == std::string::npos;
      const std::string name = path.substr(from, last ? std::string::npos : dot - from);
      Ref next = at.find(name);
      if (last || !next.valid() || std::find(ours.begin(), ours.end(), next) == ours.end()) {
        next.remove();
        next = at.attach(last ? linkage : "test.holder", name, depth++);
        ours.push_back(next);
      }
      at = next;
      if (last) break;
      from = dot + 1;
    }
    at.setX(x);
    at.setY(y);
    return at;
  }
  // The parts of a carrier stand-in the weak-spot row plays.
  void carrier(const std::string& owner, const std::string& spot, double x, double y) {
    put(spot, "test.spot", x, y);
    put(owner + ".blood", "test.bar", 0, 0);
    put(owner + ".tarkesh", "test.burst", 0, 0);
  }
  // A live bullet held still at (x, y), as the gun would make one.
  Ref bullet(double x, double y, const char* name = "laser1", int depth = 1) {
    Ref b = at("laser").duplicate(name, depth);
    b.gotoAndPlay(1);
    b.set("laserMoveSpeed", 0);
    b.setX(x);
    b.setY(y);
    return b;
  }
  bool soundStarted(const std::string& linkage) const {
    return std::find(trace.begin(), trace.end(), "sound start " + linkage) != trace.end();
  }
};

// Where a bullet overlaps several targets, the earlier row is struck and
// the later is left as it was.
struct Order {
  int frame;
  const char* first;  // the one struck
  const char* later;  // untouched
};

const Order kOrders[] = {
    {game::kStage2, "s.frog", "nn"},          {game::kStage3, "nn", "bq.b2.b3"},
    {game::kStage3, "nn", "a.frog3"},         {game::kStage4, "a.frog3", "a.frog4"},
    {game::kStage4, "s.s2.s3", "s.frog"},     {game::kStage5, "bq.frog2", "a.a2.a3"},
    {game::kStage6, "z.frogx", "k.k2.kx.k3"}, {game::kStage7, "v2", "v3"},
};

bool isSpot(const std::string& p) { return p.find('.') != std::string::npos && p.find("frog") == std::string::npos; }

// What striking a stand-in shows: a spot plays, a frog dies, a holder hides.
bool struck(const Ref& t, const std::string& path) {
  if (path[0] == 'v') return t.currentFrame() == 1;
  if (isSpot(path)) return t.currentFrame() != 1;
  return t.currentFrame() == 2;
}

TEST(Hits, TheEarlierRowWinsAndTheBulletIsSpent) {
  for (const Order& o : kOrders) {
    SCOPED_TRACE(std::string(o.first) + " before " + o.later + " on frame " + std::to_string(o.frame));
    Game g;
    g.ready(o.frame);
    g.root().set("are", 0);
    g.root().set("enemy", 5);
    const bool block = std::string(o.first) == "nn" || std::string(o.later) == "nn";
    const rt::Rect nn = g.boxOf("nn");
    const double x = block ? (nn.xmin + nn.xmax) / 2 : kOpenX, y = block ? (nn.ymin + nn.ymax) / 2 : kOpenY;
    std::vector<std::pair<std::string, Ref>> targets;
    for (const char* path : {o.first, o.later}) {
      const std::string p = path;
      if (p == "nn") continue;
      const std::string owner = p.substr(0, p.find('.'));
      if (isSpot(p))
        g.carrier(owner, p, x, y);
      else
        g.put(p, p[0] == 'v' ? "test.v" : "test.frog", x, y);
      if (p[0] == 'v') g.at(p).gotoAndStop(2);
      targets.push_back({p, g.at(p)});
    }
    Ref b = g.bullet(x, y);
    g.step(3);
    EXPECT_EQ(b.currentFrame(), 3) << "spent";
    EXPECT_FALSE(b.find("mm").valid()) << "and its probe gone";
    for (auto& [p, t] : targets) EXPECT_EQ(struck(t, p), p == o.first) << p;
    const bool frog = std::string(o.first).find("frog") != std::string::npos;
    EXPECT_EQ(g.num("enemy"), frog ? 4 : 5);
    EXPECT_EQ(g.at("vostek").currentFrame() > 1, std::string(o.first) != "nn") << "the block gives no glare";
  }
}

// A weak-spot strike plays, in the carrier, its health bar and its burst,
// and on the stage the glare and the shake; the spot hides itself.
TEST(Hits, AWeakSpotStrikeStepsItsCarrier) {
  struct Case {
    int frame;
    const char* owner;
    const char* spot;
  } cases[] = {
      {game::kStage1, "s", "s.s2.s3"}, {game::kStage2, "b", "b.b2.b3"}, {game::kStage3, "bq", "bq.b2.b3"},
      {game::kStage4, "a", "a.a2.a3"}, {game::kStage6, "z", "z.s2.s3"}, {game::kStage6, "k", "k.k2.kx.k3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spot);
    Game g;
    g.ready(c.frame);
    g.root().set("are", 0);
    g.carrier(c.owner, c.spot, kOpenX, kOpenY);
    Ref b = g.bullet(kOpenX, kOpenY);
    g.step(3);
    const std::string o = c.owner;
    EXPECT_EQ(b.currentFrame(), 3);
    EXPECT_EQ(g.at(o + ".blood").currentFrame(), 2) << "one damage step";
    EXPECT_TRUE(g.at(o + ".tarkesh").isPlaying());
    EXPECT_GT(g.at(c.spot).currentFrame(), 1);
    EXPECT_GT(g.at("vostek").currentFrame(), 1);
    EXPECT_GT(g.at("offf").currentFrame(), 1) << "the stage shakes";
    // A second bullet through the hidden spot flies on.
    Ref again = g.bullet(kOpenX, kOpenY, "laser2", 2);
    g.step(2);
    EXPECT_NE(again.currentFrame(), 3);
    EXPECT_EQ(g.at(o + ".blood").currentFrame(), 2);
  }
}

// The spinning carrier's spot is struck only while `are` is 0; while it
// winds up a bullet crosses the spot and flies on.
TEST(Hits, AWindingUpSpotLetsTheBulletThrough) {
  Game g;
  g.ready(game::kStage3);
  g.carrier("a", "a.a2.a3", kOpenX, kOpenY);
  g.root().set("are", 1);
  Ref b = g.bullet(kOpenX, kOpenY);
  g.step(3);
  EXPECT_NE(b.currentFrame(), 3);
  EXPECT_EQ(g.at("a.a2.a3").currentFrame(), 1);
  EXPECT_EQ(g.at("a.blood").currentFrame(), 1);
  g.root().set("are", 0);
  g.step(2);
  EXPECT_EQ(b.currentFrame(), 3);
  EXPECT_EQ(g.at("a.blood").currentFrame(), 2);
}

// Striking a final-stage frog hides its holder with the glare and, except
// for v4, the strike sound.
TEST(Hits, FinalStageFrogsSoundExceptTheFourth) {
  for (int i = 1; i <= 8; ++i) {
    const std::string v = "v" + std::to_string(i);
    SCOPED_TRACE(v);
    Game g;
    g.ready(game::kStage7);
    Ref holder = g.put(v, "test.v", kOpenX, kOpenY);
    Ref b = g.bullet(kOpenX, kOpenY);
    g.step(2);
    EXPECT_NE(b.currentFrame(), 3) << "a hidden holder is not struck";
    holder.gotoAndStop(2);
    g.trace.clear();
    g.step(2);
    EXPECT_EQ(b.currentFrame(), 3);
    EXPECT_EQ(holder.currentFrame(), 1);
    EXPECT_GT(g.at("vostek").currentFrame(), 1);
    EXPECT_EQ(g.soundStarted("mmb"), i != 4);
  }
}

// A dead frog is not struck again; the template parked off the stage
// strikes nothing even over a target.
TEST(Hits, DeadFrogsAndTheTemplateStrikeNothing) {
  Game g;
  g.ready(game::kStage1);
  g.root().set("enemy", 2);
  Ref frog = g.put("s.frog", "test.frog", kOpenX, kOpenY);
  frog.gotoAndStop("dead");
  Ref b = g.bullet(kOpenX, kOpenY);
  g.step(2);
  EXPECT_NE(b.currentFrame(), 3);
  EXPECT_EQ(g.num("enemy"), 2);
  b.remove();

  Ref tmpl = g.at("laser");
  tmpl.gotoAndPlay(1);
  tmpl.set("laserMoveSpeed", 0);
  Ref live = g.put("s.frog", "test.frog", tmpl.x(), tmpl.y());
  g.step(2);
  EXPECT_EQ(live.currentFrame(), 1);
  EXPECT_EQ(g.num("enemy"), 2);
}

// The sleeping chaser wakes when struck and hunts from then on; its
// harmful part is destroyed by a later strike.
TEST(Hits, TheChaserWakesThenLosesItsSting) {
  Game g;
  g.ready(game::kStage1);
  // The chaser stand-in: asleep `mama` on frame 1, `ow.owl` on "dead".
  Ref jogh = g.put("jogh", "test.frog", kOpenX, kOpenY);
  Ref mama = jogh.attach("test.holder", "mama", 1);
  mama.attach("test.spot", "x", 1);
  Ref b = g.bullet(kOpenX, kOpenY);
  g.root().set("marg", 0);
  g.step(2);
  EXPECT_EQ(b.currentFrame(), 3);
  EXPECT_EQ(jogh.currentFrame(), 2);
  EXPECT_EQ(g.num("marg"), 1);
  mama.remove();  // the awake form has no sleeping body
  Ref ow = g.put("jogh.ow", "test.burst", 0, 0);
  ow.attach("test.frog", "owl", 1);
  Ref again = g.bullet(kOpenX, kOpenY, "laser2", 2);
  g.step(2);
  EXPECT_EQ(again.currentFrame(), 3);
  EXPECT_TRUE(ow.isPlaying());
}

// The probe makes its strike sound when it loads, on the probe itself.
TEST(Hits, TheProbeCarriesItsSound) {
  Game g;
  g.ready(game::kStage1);
  Ref b = g.bullet(kOpenX, kOpenY);
  auto s = b.find("mm").get("g").object<rt::Sound>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->linkage(), "mmb");
}

// The glare: idle and empty, seven frames of white over the whole stage,
// idle again; a play() while it runs changes nothing.
TEST(Glare, FlashesOnceOverTheStage) {
  Game g;
  for (int frame : game::kFootStages) {
    g.enter(frame);
    ASSERT_TRUE(g.at("vostek").valid()) << frame;
    EXPECT_GT(g.at("vostek").raw()->depth, g.hero().raw()->depth) << "over the hero";
  }
  Ref v = g.at("vostek");
  g.step();
  EXPECT_EQ(v.currentFrame(), 1);
  EXPECT_FALSE(v.isPlaying());
  EXPECT_TRUE(v.bounds(g.root()).empty);
  const double alphas[] = {72, 174, 233, 255, 125, 39, 13};
  v.play();
  for (int f = 2; f <= 8; ++f) {
    g.step();
    ASSERT_EQ(v.currentFrame(), f);
    ASSERT_EQ(v.raw()->children.size(), 1u);
    EXPECT_NEAR(v.raw()->children.front().second->tf.alpha, game::alphaOf255(alphas[f - 2]), 1e-9) << f;
    rt::Rect r = v.bounds(g.root());
    EXPECT_EQ(r.xmin, 0);
    EXPECT_EQ(r.xmax, 550);
    EXPECT_EQ(r.ymin, 0);
    EXPECT_EQ(r.ymax, 450);
    if (f == 4) v.play();  // a second strike mid-glare
  }
  g.step();
  EXPECT_EQ(v.currentFrame(), 1);
  EXPECT_FALSE(v.isPlaying());
  g.step(3);
  EXPECT_EQ(v.currentFrame(), 1);
}

}  // namespace
