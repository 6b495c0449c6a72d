// The typed names: a flag reads as true or false and is set only so, a
// number reads as a number, and neither passes for the plain name.
#include <gtest/gtest.h>

#include <type_traits>

#include "game/flow.h"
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

// An instance's name is no variable's, and a variable's no instance's: each
// goes only where its kind belongs.
template <class N>
concept RuntimeName = requires(rt::Ref r, N n) {
  r.num(n);
};
template <class N>
concept ChildName = requires(rt::Ref r, N n) {
  r.child(n);
};
template <class N>
concept Found = requires(rt::Ref r, N n) {
  game::find(r, n);
};
template <class N>
concept FoundAsPart = requires(rt::Ref r, N n) {
  game::findPart(r, n);
};
template <class V, class N>
concept ReadOn = requires(V v, N n) {
  v.of(n);
};
template <class N>
concept Called = requires(rt::Ref r, N n) {
  game::callFunction(r, n);
};
static_assert(Found<game::Inst> && FoundAsPart<game::Inst>);
static_assert(!RuntimeName<game::Inst> && !ChildName<game::Inst>, "an instance is not read as a variable");
static_assert(!ChildName<game::Var<double>> && !ChildName<game::Var<bool>>, "a variable is not looked up as a clip");
static_assert(!Found<game::Var<double>> && !Found<game::Var<bool>> && !Found<game::Var<std::string>>);
static_assert(!FoundAsPart<game::Var<rt::Sound>> && !FoundAsPart<game::Var<game::Function>>);
static_assert(!ReadOn<game::Var<double>, game::Inst>, "a variable is read on a clip, not on a name");
static_assert(!RuntimeName<game::Var<std::string>> && !RuntimeName<game::Var<game::Function>>);
static_assert(Called<game::Var<game::Function>>);
static_assert(!Called<game::Var<double>> && !Called<game::Inst> && !Called<const char*>, "only a function is called");
static_assert(std::is_same_v<decltype(game::var::kTitleMusic), const game::Var<rt::Sound>>);
static_assert(std::is_same_v<decltype(game::var::kSmokeTimer), const game::Var<double>>);
static_assert(std::is_same_v<decltype(game::var::kMakeSmoke), const game::Var<game::Function>>);
static_assert(std::is_same_v<decltype(game::bossVar::kLeft), const game::Var<double>>);
static_assert(std::is_same_v<decltype(game::prop::kText), const game::Var<std::string>>);
static_assert(std::is_same_v<decltype(game::inst::kHero), const game::Inst>);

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

// An instance's handle finds what its name finds; only the checked lookup
// reports a missing part of a clip the frame places.
TEST(Names, InstancesAreFoundByTheirNames) {
  testsupport::Game g;
  g.enter(game::kStage1);
  g.step();
  rt::Ref root = g.root();
  EXPECT_TRUE(game::find(root, game::inst::kHero));
  EXPECT_TRUE(game::find(root, game::inst::kHero) == root.find("circle"));
  EXPECT_TRUE(game::findPart(root, game::inst::kHero) == root.find("circle"));
  const game::Inst misspelt{"circle.nosuch"};
  game::setPathChecks(true);
  EXPECT_FALSE(game::findPart(root, misspelt));
  EXPECT_EQ(game::pathReports(), 0) << "a part that comes and goes is looked up quietly";
  EXPECT_FALSE(game::find(root, misspelt));
  EXPECT_EQ(game::pathReports(), 1);
  game::setPathChecks(true);  // clears the report this test made on purpose
  EXPECT_EQ(game::rootPath(game::inst::kHold), "_root.akh");
}

// Texts stay texts; an object read back is the one kept, anything else none;
// a function runs by its name, and a name holding no function runs nothing.
TEST(Names, TextsObjectsAndFunctionsReadBackAsKept) {
  testsupport::Game g;
  rt::Ref root = g.root();
  const game::Var<std::string> text{"testText"};
  text.set(root, "07");
  EXPECT_EQ(root.get("testText").kind(), rt::Value::Kind::Text);
  EXPECT_EQ(text.of(root), "07");

  const game::Var<rt::Sound> sound{"testSound"};
  root.set("testSound", 3);
  EXPECT_EQ(sound.of(root), nullptr);
  auto s = root.player().newSound();
  sound.set(root, s);
  EXPECT_EQ(sound.of(root), s);

  const game::Var<game::Function> fn{"testFunction"};
  EXPECT_FALSE(game::callFunction(root, fn)) << "nothing defined yet";
  int calls = 0;
  game::defineFunction(root, fn, [&calls](rt::Ref self) { calls += self == self.root(); });
  EXPECT_TRUE(game::callFunction(root, fn));
  EXPECT_EQ(calls, 1);
  root.set("testFunction", 1);
  EXPECT_FALSE(game::callFunction(root, fn)) << "a number is no function";
  EXPECT_EQ(calls, 1);
}

}  // namespace
