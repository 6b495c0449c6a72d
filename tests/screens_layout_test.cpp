// The screens' texts laid out by the real text engine: every label, line
// and paragraph must fit the box it was given, since a box that is too
// small wraps a button label onto two lines or spills a paragraph over the
// picture below it.
#include <gtest/gtest.h>

#include <string>

#include "game/game.h"
#include "runtime/render/text.h"

namespace {

TEST(ScreensLayout, EveryTextFitsItsBox) {
  rt::Library lib;
  game::build(lib);
  render::TextCache texts;
  int checked = 0;
  for (const auto& [name, sym] : lib.symbols()) {
    if (name.rfind("screens.", 0) != 0 || sym->kind != rt::SymbolKind::Text) continue;
    ASSERT_FALSE(sym->box.empty) << name;
    for (int q = 0; q <= 2; ++q) {
      const render::Laid& laid = texts.get(*sym, sym->text, q, 1);
      ASSERT_FALSE(laid.ink.empty) << name << " draws nothing";
      const double slack = 0.5;
      EXPECT_GE(laid.ink.xmin, sym->box.xmin - slack) << name << " at quality " << q;
      EXPECT_LE(laid.ink.xmax, sym->box.xmax + slack) << name << " at quality " << q;
      EXPECT_GE(laid.ink.ymin, sym->box.ymin - slack) << name << " at quality " << q;
      EXPECT_LE(laid.ink.ymax, sym->box.ymax + slack) << name << " at quality " << q;
    }
    ++checked;
  }
  // The menus, the story, the credits and the title card: well over fifty.
  EXPECT_GT(checked, 50);
}

}  // namespace
