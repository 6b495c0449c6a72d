// Pick-ups of every stage: each acts once when any part of the hero's
// figure overlaps it, turns into sparkles and slides its text in with a
// chime; the armor glow follows him and takes itself off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/names.h"
#include "game/timeline.h"
#include "tests/support/game.h"

namespace {

using rt::Ref;
using testsupport::Game;

// A new value needs a case in both setBefore and applied, since the two share one set of before
// and after numbers. The stage 5 hold, pavoxx, has no value here because it changes many variables
// and has its own test.
enum class Effect { Ammo, BulletSpeed, MoveSpeed, Health, Jump, Armor };

struct Case {
  int frame;
  // Name of the placed clip; the hero is put at its origin to touch it. For "pavox" the holder and
  // the item are the same clip.
  const char* holder;
  const char* item;  // what turns into sparkles
  Effect effect;
  const char* message;
  // Texts found under the message clip, in the order textsUnder meets them, so a split caption
  // such as "AMMO  X" and "20" is two entries.
  std::vector<std::string> texts;
  // True where the touch must also set moot to 1. In the other rows moot has to keep the value it
  // had before the touch.
  bool armsAmmoEnd = false;
};

const std::vector<std::string> kAmmo{"AMMO  X", "20"}, kBullet{"BULLET  SPEED  X", "20"}, kMove{"MOVE  SPEED  X", "2"},
    kHealth{"HEALTH  ++"}, kJump{"JUMP  X 2"}, kArmor{"ARMOR  ++"};

// One row per pick-up tested for a single effect. A holder name alone does not identify it: "pavo"
// gives ammo on stage 2 but move speed on stage 3, so frame and holder belong together.
const Case kCases[] = {
    {game::kStage2, "pavo", "pavo.pavo2", Effect::Ammo, "amoo", kAmmo},
    {game::kStage2, "sax", "sax.pavo2", Effect::BulletSpeed, "bullets", kBullet},
    {game::kStage3, "zede", "zede.zarbe", Effect::Armor, "armorr", kArmor},
    {game::kStage3, "pavo", "pavo.pavo2", Effect::MoveSpeed, "spee", kMove},
    {game::kStage3, "pavo5", "pavo5.pavo2", Effect::Ammo, "amoo", kAmmo, true},
    {game::kStage3, "pavofan", "pavofan.pavo2", Effect::Health, "health2", kHealth},
    {game::kStage4, "pavofan", "pavofan.pavo2", Effect::Health, "health2", kHealth},
    {game::kStage4, "pavo", "pavo.pavo2", Effect::Ammo, "amoo", kAmmo},
    {game::kStage4, "pavox", "pavox", Effect::MoveSpeed, "dosku", kMove},
    {game::kStage4, "ml", "ml.ml2", Effect::BulletSpeed, "bullet", kBullet},
    {game::kStage5, "pavo", "pavo.pavo2", Effect::MoveSpeed, "spee", kMove},
    {game::kStage5, "telo", "telo.pavo2", Effect::Ammo, "amoo", kAmmo},
    {game::kStage5, "sax", "sax.pavo2", Effect::BulletSpeed, "bullets", kBullet},
    {game::kStage5, "pavofan", "pavofan.pavo2", Effect::Health, "health2", kHealth},
    {game::kStage6, "juuu", "juuu.pavo2", Effect::Jump, "jumpy", kJump},
    {game::kStage6, "pavo", "pavo.pavo2", Effect::MoveSpeed, "spee", kMove},
    {game::kStage6, "pavofan", "pavofan.pavo2", Effect::Health, "health2", kHealth},
    {game::kStage7, "pavofan", "pavofan.pavo2", Effect::Health, "health2", kHealth},
    {game::kStage7, "sax", "sax.pavo2", Effect::BulletSpeed, "bullets", kBullet},
    {game::kStage7, "juuu", "juuu.pavo2", Effect::Jump, "jumpy", kJump},
};

// Where each pick-up stands on its stage.
struct Spot {
  int frame;
  const char* holder;
  double x, y;
};
// Positions are compared exactly, and the number of rows per stage must equal the number of
// pick-ups found there. Adding, moving or removing a pick-up therefore means changing this table
// too.
const Spot kSpots[] = {
    {game::kStage2, "pavo", 345.4, 407.4},   {game::kStage2, "sax", 407.6, 407.0},
    {game::kStage3, "zede", 2.0, 372.1},     {game::kStage3, "pavo", 341.9, 414.9},
    {game::kStage3, "pavo5", 382.9, 411.1},  {game::kStage3, "pavofan", 511.4, 412.3},
    {game::kStage4, "pavofan", 30.4, 292.6}, {game::kStage4, "pavo", 84.8, 405.4},
    {game::kStage4, "pavox", 449.1, 359.4},  {game::kStage4, "ml", 357.9, 345.9},
    {game::kStage5, "pavo", 448.1, 412.6},   {game::kStage5, "telo", 98.0, 413.9},
    {game::kStage5, "sax", 369.2, 391.9},    {game::kStage5, "pavofan", 517.4, 412.8},
    {game::kStage5, "pavoxx", 286.1, 415.1}, {game::kStage6, "juuu", 407.2, 402.9},
    {game::kStage6, "pavo", 9.3, 403.9},     {game::kStage6, "pavofan", 508.4, 404.0},
    {game::kStage7, "pavofan", 12.6, 361.6}, {game::kStage7, "sax", 426.1, 409.4},
    {game::kStage7, "juuu", 184.2, 413.2},
};

// Goes by the library symbol's name, not the instance name, because instance names are reused for
// different pick-ups. The rfind from position 0 is a prefix test.
bool isPickup(const Ref& r) {
  const std::string& s = r.raw()->sym->name;
  return s.rfind("items.", 0) == 0 && s.find("Pickup") != std::string::npos;
}

// The pick-ups of the stage shown, by holder name.
std::vector<Ref> pickups(const Game& g) {
  std::vector<Ref> out;
  // Looks only at direct children of the root, so a pick-up nested inside another clip would not
  // be listed.
  for (auto& [k, c] : g.root().raw()->children)
    if (isPickup(Ref(c))) out.push_back(Ref(c));
  return out;
}

// Walks depth first and appends, a clip's own text before that of its children. The caller passes
// an empty vector, as nothing is cleared here.
void textsUnder(const Ref& r, std::vector<std::string>& out) {
  for (auto& [k, c] : r.raw()->children) {
    if (c->sym->kind == rt::SymbolKind::Text) out.push_back(c->sym->text);
    textsUnder(Ref(c), out);
  }
}

// Empties the trace as it answers, so each call reports only on what was played since the last
// call or clear.
bool chimed(Game& g) {
  bool found = std::find(g.trace.begin(), g.trace.end(), "sound start chime") != g.trace.end();
  g.trace.clear();
  return found;
}

// The value the effect changes, set to what it is before any pick-up.
void setBefore(Game& g, Effect e) {
  // Each start value differs from what applied looks for: ammo 5 must become 25, move speed 6 must
  // become 12. Health starts at bar frame 3 because frame 1 is the full bar, where a gain could
  // not be seen.
  switch (e) {
    case Effect::Ammo: g.root().set("shoot", 5); break;
    case Effect::BulletSpeed: g.root().set("speedbb", 15); break;
    case Effect::MoveSpeed: g.hero().set("speed", 6); break;
    case Effect::Jump: g.hero().set("jumpheight", 13); break;
    case Effect::Health: g.at("men.sosmar").gotoAndStop(3); break;
    case Effect::Armor: g.root().set("yahoo", 0); break;
  }
}

// Compares with exact results, so it means something only after setBefore has set the matching
// start value.
bool applied(const Game& g, Effect e) {
  switch (e) {
    case Effect::Ammo: return g.num("shoot") == 25;
    case Effect::BulletSpeed: return g.num("speedbb") == 24;
    case Effect::MoveSpeed: return g.num("circle.speed") == 12;
    case Effect::Jump: return g.num("circle.jumpheight") == 16;
    case Effect::Health: return g.at("men.sosmar").currentFrame() == 1;
    // Needs both the flag and the running glow, so resetting yahoo alone is enough to make this
    // false again.
    case Effect::Armor: return g.num("yahoo") == 1 && g.at("sexa").currentFrame() == 2;
  }
  return false;
}

// Enters the stage with every pick-up but `keep` parked far off it, so
// that neither his landing nor a neighbour takes anything.
Ref readyWithOnly(Game& g, int frame, const std::string& keep) {
  g.enter(frame);
  std::vector<Ref> all = pickups(g);
  std::vector<double> xs;
  // The old x values are kept in step with the list, so the chosen pick-up returns to exactly its
  // own x with no rounding from adding and subtracting 3000.
  for (Ref& r : all) {
    xs.push_back(r.x());
    r.setX(r.x() + 3000);
  }
  // Has to come after the parking and before the chosen one is put back, or he could take it
  // before the test begins.
  g.ready(frame);
  // Stays an empty Ref when no pick-up of the stage has that name. The others remain parked for
  // the rest of the test.
  Ref kept;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].raw()->name == keep) {
      all[i].setX(xs[i]);
      kept = all[i];
    }
  }
  return kept;
}

TEST(Pickups, EachStandsWhereItsStageHasIt) {
  for (int frame : {game::kStage2, game::kStage3, game::kStage4, game::kStage5, game::kStage6, game::kStage7}) {
    Game g;
    g.enter(frame);
    std::vector<Ref> found = pickups(g);
    // Counts this stage's rows. The loop proves that each row has its pick-up, and the size check
    // below proves that the stage has no pick-up without a row.
    size_t want = 0;
    for (const Spot& s : kSpots) {
      if (s.frame != frame) continue;
      ++want;
      Ref r = g.at(s.holder);
      ASSERT_TRUE(r && isPickup(r)) << "frame " << frame << " " << s.holder;
      EXPECT_DOUBLE_EQ(r.x(), s.x) << s.holder;
      EXPECT_DOUBLE_EQ(r.y(), s.y) << s.holder;
    }
    EXPECT_EQ(found.size(), want) << "frame " << frame;
  }
  Game g;
  g.enter(game::kStage1);
  EXPECT_TRUE(pickups(g).empty());
}

// Touched: the effect, sparkles, the text played with its chime; touched
// again: nothing more.
TEST(Pickups, EachActsOnceAndSlidesItsText) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("frame ") + std::to_string(c.frame) + " " + c.holder);
    Game g;
    Ref holder = readyWithOnly(g, c.frame, c.holder);
    ASSERT_TRUE(holder);
    Ref item = g.at(c.item);
    Ref message = g.at(c.message);
    ASSERT_TRUE(item && message);
    std::vector<std::string> texts;
    textsUnder(message, texts);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(item.currentFrame(), 1);
    const double moot = g.num("moot");

    setBefore(g, c.effect);
    // Guards the check after the touch: if the effect already counted as applied, that check would
    // pass without any pick-up.
    ASSERT_FALSE(applied(g, c.effect));
    g.trace.clear();
    g.hover(holder.x(), holder.y());
    g.step();
    EXPECT_TRUE(applied(g, c.effect));
    EXPECT_EQ(item.currentFrame(), 2);
    EXPECT_EQ(g.num("moot"), c.armsAmmoEnd ? 1 : moot);
    // The touch and the message are one step apart: the item and the effect change in this step,
    // the text leaves its resting frame and chimes in the next.
    EXPECT_EQ(message.currentFrame(), 1);
    g.step();
    EXPECT_EQ(message.currentFrame(), 2);
    EXPECT_TRUE(chimed(g));

    // The start value is set again so that a second action would show. With ammo left at 25,
    // another 20 would give 45, which applied also calls false, and the fault would go unseen.
    setBefore(g, c.effect);
    g.step();
    EXPECT_FALSE(applied(g, c.effect)) << "acted twice";
    EXPECT_EQ(message.currentFrame(), 3) << "played once, not restarted";
    // Three steps have brought the message to frame 3, so 51 more make 54. Two further steps
    // return it to its resting frame 1.
    g.step(51);
    EXPECT_EQ(message.currentFrame(), 54);
    g.step(2);
    EXPECT_EQ(message.currentFrame(), 1);
    EXPECT_FALSE(chimed(g));
  }
}

// The text rests just off the right edge, crosses the stage and leaves on
// the left.
TEST(Pickups, TextSlidesAcrossTheStage) {
  Game g;
  Ref holder = readyWithOnly(g, game::kStage2, "pavo");
  Ref message = g.at("amoo");
  EXPECT_GE(g.boxOf("amoo").xmin, 550);
  g.hover(holder.x(), holder.y());
  // The touching step leaves the message on frame 1, so its frame equals the number of steps
  // since: 10 here, 40 after the next 30 and 54 after the last 14.
  g.step(10);
  rt::Rect in = g.boxOf("amoo");
  EXPECT_LT(in.xmax, 550);
  EXPECT_GT(in.xmin, 0);
  g.step(30);
  EXPECT_LT(g.boxOf("amoo").xmin, in.xmin) << "drifting left";
  g.step(14);
  EXPECT_EQ(message.currentFrame(), 54);
  EXPECT_LT(g.boxOf("amoo").xmax, 0);
}

// A full bar stays full: only the text and the sparkles.
TEST(Pickups, HealthOnAFullBarOnlyShowsTheText) {
  Game g;
  Ref holder = readyWithOnly(g, game::kStage3, "pavofan");
  Ref bar = g.at("men.sosmar");
  ASSERT_EQ(bar.currentFrame(), 1);
  g.trace.clear();
  g.hover(holder.x(), holder.y());
  // One step for the touch and one for the message to start, which is why it is expected on frame
  // 2.
  g.step(2);
  EXPECT_EQ(bar.currentFrame(), 1);
  EXPECT_EQ(g.num("margdead"), 0);
  EXPECT_EQ(g.at("pavofan.pavo2").currentFrame(), 2);
  EXPECT_EQ(g.at("health2").currentFrame(), 2);
  EXPECT_TRUE(chimed(g));
}

// Any overlap of his figure takes it; a pixel's gap does not.
TEST(Pickups, TakenByTheEdgeOfHisFigure) {
  Game g;
  Ref holder = readyWithOnly(g, game::kStage2, "sax");
  Ref item = g.at("sax.pavo2");
  rt::Rect it = item.bounds(g.root());
  // His box around his origin, as he hovers.
  g.hover(200, 300);
  g.step();
  rt::Rect hb = g.box();
  // Distances from his origin to his right and bottom edges, the ones that meet the item's left
  // and top sides. If his right edge is 15 from his origin, hovering at xmin - 1 - 15 leaves it
  // one pixel short.
  const double left = hb.xmax - g.hero().x(), top = hb.ymax - g.hero().y();
  struct {
    const char* what;
    double x, y;
    bool taken;
  } moves[] = {
      {"a pixel left of it", it.xmin - 1 - left, holder.y(), false},
      {"a pixel above it", holder.x(), it.ymin - 1 - top, false},
      {"his right edge a pixel in", it.xmin + 1 - left, holder.y(), true},
  };
  for (const auto& m : moves) {
    g.hover(m.x, m.y);
    g.step();
    EXPECT_EQ(item.currentFrame() == 2, m.taken) << m.what;
  }
  EXPECT_EQ(g.num("speedbb"), 24);
}

// Stage 3's armor: the glow rides on the hero for 275 frames, then takes
// the armor off again.
TEST(Pickups, ArmorGlowFollowsHimAndEnds) {
  Game g;
  Ref holder = readyWithOnly(g, game::kStage3, "zede");
  Ref glow = g.at("sexa");
  EXPECT_EQ(glow.currentFrame(), 1);
  EXPECT_EQ(g.num("yahoo"), 0);
  g.hover(holder.x() + 20, holder.y());
  g.step();
  EXPECT_EQ(g.num("yahoo"), 1);
  EXPECT_EQ(glow.currentFrame(), 2);
  // The touching step was the first frame with armor, so 274 more make 275, and the step after the
  // loop ends it. He moves a pixel each time and jumps back every 200, so a glow lagging by one
  // frame would fail the exact comparison.
  for (int n = 1; n <= 274; ++n) {
    g.hover(60 + n % 200, 300);
    g.step();
    ASSERT_EQ(g.num("yahoo"), 1) << n;
    ASSERT_DOUBLE_EQ(glow.x(), g.hero().x()) << n;
    ASSERT_DOUBLE_EQ(glow.y(), g.hero().y()) << n;
  }
  EXPECT_GT(g.boxOf("sexa").xmax, g.box().xmax - 20) << "drawn around him";
  g.step();
  EXPECT_EQ(g.num("yahoo"), 0);
  EXPECT_EQ(glow.currentFrame(), 1);
  EXPECT_EQ(g.at("zede.zarbe").currentFrame(), 2);
}

// Stage 5's hold: from the frame after the touch every frog and mover
// crawls for 254 frames under a tint; then fixed speeds come back, and
// after three frames of restoring nothing is written any more.
TEST(Pickups, HoldTimeSlowsTheStageAWhile) {
  Game g;
  Ref holder = readyWithOnly(g, game::kStage5, "pavoxx");
  Ref nor = g.at("nor"), zaman = g.at("zaman"), s = g.at("s");
  ASSERT_TRUE(nor && zaman && s);
  EXPECT_EQ(g.num("final"), 1);
  g.trace.clear();
  g.hover(holder.x(), holder.y());
  g.step();
  EXPECT_EQ(g.at("pavoxx.pavo2").currentFrame(), 2);
  EXPECT_EQ(zaman.currentFrame(), 1);
  EXPECT_EQ(nor.currentFrame(), 1);
  g.step();
  EXPECT_EQ(g.at("ht").currentFrame(), 2);
  EXPECT_TRUE(chimed(g));
  EXPECT_EQ(nor.currentFrame(), 2);
  // What each variable must hold during the hold and just after it. The crawl keeps the sign of
  // the restored speed, as with se3 at -0.1 and then -5.5, and some values are simply 0.
  const struct {
    const char* var;
    double crawl, restored;
  } speeds[] = {{"mokhx2", 0.1, 2},  {"mokhy", 0.1, 1}, {"gho1", 0.1, 3.5}, {"se3", -0.1, -5.5},
                {"se4", 0.1, 6},     {"mnf", 0.1, 9},   {"mnfx", 0.1, 8},   {"dr", 0.1, 4},
                {"sorat", 0.1, 2.5}, {"sorat2", 0, 0},  {"s.speed", 0, 2},  {"s.speedxx", 0, 0}};
  for (const auto& v : speeds) EXPECT_DOUBLE_EQ(g.num(v.var), v.crawl) << v.var;
  // The crawl's first frame was checked above, so counting from 2 to 254 covers all 254. The tint
  // moves on a frame per step and rests on 7: n = 2 gives 3, and from n = 6 on it stays at 7.
  for (int n = 2; n <= 254; ++n) {
    g.step();
    ASSERT_DOUBLE_EQ(g.num("mnf"), 0.1) << n;
    ASSERT_DOUBLE_EQ(g.num("s.speed"), 0) << n;
    ASSERT_EQ(nor.currentFrame(), std::min(n + 1, 7)) << n;
  }
  g.step();
  for (const auto& v : speeds) EXPECT_DOUBLE_EQ(g.num(v.var), v.restored) << v.var;
  g.step(3);
  EXPECT_EQ(g.num("final"), 0);
  EXPECT_EQ(nor.currentFrame(), 10);
  g.step(3);
  EXPECT_EQ(nor.currentFrame(), 1);
  EXPECT_EQ(g.boxOf("nor").xmax - g.boxOf("nor").xmin, 0) << "empty again";
  g.step(13);
  EXPECT_EQ(zaman.currentFrame(), 1);
  // The restored value of sorat2 is 0, so a 9 that survives 20 steps shows that no late restore
  // overwrites it.
  g.root().set("sorat2", 9);
  g.step(20);
  EXPECT_EQ(g.num("sorat2"), 9) << "the hold writes nothing once it is over";
}

}  // namespace
