// The typed names: a flag reads as true or false and is set only so, a
// number reads as a number, and neither passes for the plain name.
#include <gtest/gtest.h>

#include <type_traits>

#include "game/names.h"
#include "tests/support/game.h"

namespace {

template <class V>
concept ReadAsNumber = requires(rt::Ref r, V v) {
  r.num(v);
};
template <class V>
concept SetFromNumber = requires(rt::Ref r, V v) {
  v.set(r, 1);
};

static_assert(!ReadAsNumber<game::Var<bool>>, "a flag is no number");
static_assert(!ReadAsNumber<game::Var<double>>, "a typed number is read through its handle");
static_assert(!SetFromNumber<game::Var<bool>>, "a flag is set to true or false");
static_assert(SetFromNumber<game::Var<double>>);
static_assert(std::is_same_v<decltype(game::var::kHeroHeld.of(std::declval<rt::Ref>())), bool>);
static_assert(std::is_same_v<decltype(game::var::kScore.of(std::declval<rt::Ref>())), double>);

// The hero's own variables, each typed by what he keeps in it.
namespace hv = game::heroVar;
static_assert(std::is_same_v<decltype(hv::kJump), const game::Var<double>>);
static_assert(std::is_same_v<decltype(hv::kSpeed), const game::Var<double>>);
static_assert(std::is_same_v<decltype(hv::kJumpHeight), const game::Var<double>>);
static_assert(std::is_same_v<decltype(hv::kMaxFall), const game::Var<double>>);
static_assert(std::is_same_v<decltype(hv::kXMin), const game::Var<double>>);
static_assert(std::is_same_v<decltype(hv::kYMax), const game::Var<double>>);
static_assert(std::is_same_v<decltype(hv::kFall), const game::Var<bool>>);
static_assert(std::is_same_v<decltype(hv::kLatch), const game::Var<bool>>);
static_assert(std::is_same_v<decltype(hv::kWalk), const game::Var<bool>>);
static_assert(std::is_same_v<decltype(hv::kJumpSound), const game::Var<rt::Sound>>);
static_assert(!ReadAsNumber<decltype(hv::kFall)>, "airborne is no number");
static_assert(!SetFromNumber<decltype(hv::kWalk)>, "walking is set to true or false");
static_assert(!ReadAsNumber<decltype(hv::kJumpSound)>, "a sound is no number");
static_assert(!SetFromNumber<decltype(hv::kJumpSound)>, "a sound is set to a sound");
static_assert(SetFromNumber<decltype(hv::kJump)>);

// A flag is its one value: 2 for the gun's `n4`, whose cleared value is 1;
// anything else reads as off.
TEST(Names, FlagsAreTheirOneValue) {
  testsupport::Game g;
  rt::Ref root = g.root();
  const game::Var<bool>& fire = game::var::kFireAllowed;
  fire.set(root, true);
  EXPECT_EQ(root.num("n4"), 2);
  EXPECT_TRUE(fire.of(root));
  fire.set(root, false);
  EXPECT_EQ(root.num("n4"), 1);
  EXPECT_FALSE(fire.of(root));
  root.set("poyan", 2);
  EXPECT_FALSE(game::var::kHeroHeld.of(root));
  root.set("poyan", "1");
  EXPECT_TRUE(game::var::kHeroHeld.of(root)) << "compared as the scripts compare";
}

// The hero's flags stay true and false, as the platforms and scripts see
// them, and read as their truth.
TEST(Names, HeroFlagsKeepTrueAndFalse) {
  testsupport::Game g;
  g.ready(game::kStage1);
  rt::Ref hero = g.hero();
  struct Case {
    const game::Var<bool>& flag;
    const char* name;
  } cases[] = {{hv::kFall, "fall"}, {hv::kLatch, "kd"}, {hv::kWalk, "walk"}};
  for (const Case& c : cases) {
    for (bool v : {true, false}) {
      c.flag.set(hero, v);
      EXPECT_EQ(hero.get(c.name).kind(), rt::Value::Kind::Bool) << c.name << " is a truth, not a number";
      EXPECT_EQ(hero.get(c.name).str(), v ? "true" : "false") << c.name;
      EXPECT_EQ(c.flag.of(hero), v) << c.name;
    }
  }
  hero.set("fall", 1);
  EXPECT_TRUE(hv::kFall.of(hero)) << "a script's 1 reads as airborne";
  hv::kJump.unset(hero);
  EXPECT_TRUE(hv::kJump.value(hero).isUndefined()) << "standing: no jump at all";
}

}  // namespace
