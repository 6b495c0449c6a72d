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

}  // namespace
