/*
 * Builds two sorts of button as clips whose frame 1 is idle and whose later frames are lit, and
 * makes the handlers that move between them. Each builder only registers symbols and returns the
 * clip's name. The handlers rely on that frame layout, so a clip using them needs its lit state to
 * begin at frame 2.
 */
#include "game/screens_button.h"

#include "runtime/player.h"

namespace game {

namespace {

constexpr int kMenuOverFrames = 6;  // idle frame + five frames of the arrow sliding in

// Shared look of every menu bar: drawn once, reused by all of them.
void defineMenuArt(rt::Library& lib) {
  // This one name stands for all four drawings, so they must be defined together.
  if (lib.find("screens.menuBarUp")) return;
  lib.drawing("screens.menuBarUp", "screens/menu_bar_up");
  lib.drawing("screens.menuBarOver", "screens/menu_bar_over");
  lib.drawing("screens.menuArrow", "screens/menu_arrow");
  lib.drawing("screens.labelBar", "screens/label_bar");
}

}  // namespace

rt::Value startSound(const rt::Ref& any, const std::string& linkage, double offsetSeconds, int loops) {
  // The player is reached through the handle, so an empty one yields an empty value and no sound.
  if (!any) return {};
  auto s = any.player().newSound();
  s->attachSound(linkage);
  s->start(offsetSeconds, loops);
  return rt::Value(std::static_pointer_cast<rt::Object>(s));
}

const std::string& menuButton(rt::Library& lib, const std::string& name, const std::string& label) {
  defineMenuArt(lib);
  const std::string idle = name + ".label";
  const std::string lit = name + ".labelLit";
  // The label sits left of centre so the arrow has room on the right.
  lib.text(idle, rt::Rect::of(2, 94, 9, 28), label, rt::textStyle(14, 0xeaf5d0, rt::Align::Center, true));
  lib.text(lit, rt::Rect::of(2, 94, 9, 28), label, rt::textStyle(14, 0x1d2b12, rt::Align::Center, true));

  rt::Symbol& s = lib.clip(name, kMenuOverFrames);
  s.place({.depth = 1, .symbol = "screens.menuBarUp"});
  s.place({.depth = 1, .symbol = "screens.menuBarOver", .first = 2, .last = kMenuOverFrames});
  rt::Placement arrow{.depth = 2, .symbol = "screens.menuArrow", .first = 2, .last = kMenuOverFrames};
  rt::Transform from, to;
  from.x = 88, from.y = 18, from.alpha = 0;
  to.x = 97, to.y = 18, to.alpha = 100;
  // The arrow goes from x 88, fully transparent, on frame 2 to x 97, opaque, on frame 6.
  arrow.keys = {{2, from}, {kMenuOverFrames, to}};
  s.place(arrow);
  s.place({.depth = 3, .symbol = idle});
  s.place({.depth = 3, .symbol = lit, .first = 2, .last = kMenuOverFrames});
  s.script(1, [](rt::Ref self) { self.stop(); });
  // Holds the lit state once the arrow is in; without it the clip would play on past its last
  // frame.
  s.script(kMenuOverFrames, [](rt::Ref self) { self.stop(); });
  return s.name;
}

const std::string& labelButton(rt::Library& lib, const std::string& name, const std::string& label,
                               const LabelLook& look) {
  defineMenuArt(lib);
  const std::string idle = name + ".label";
  const std::string lit = name + ".labelLit";
  rt::Rect box = rt::Rect::of(0, look.width, 0, look.height);
  lib.text(idle, box, label, rt::textStyle(look.size, look.color, rt::Align::Center, true));
  // With a bar, the bar marks the hover and the text keeps its colour; without one, the colour has
  // to change.
  lib.text(lit, box, label, rt::textStyle(look.size, look.bar ? look.color : look.hoverColor, rt::Align::Center, true));

  rt::Symbol& s = lib.clip(name, 2);
  // Scales are percentages, so a 150 x 24 label gives 150 across and 24 * 5 = 120 down.
  if (look.bar) {
    // The bar art is 100 x 20; stretched to the label's box.
    s.place({.depth = 1,
             .symbol = "screens.labelBar",
             .first = 2,
             .last = 2,
             .tf = {.xscale = look.width, .yscale = look.height * 5}});
  }
  s.place({.depth = 2, .symbol = idle});
  s.place({.depth = 2, .symbol = lit, .first = 2, .last = 2});
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.script(2, [](rt::Ref self) { self.stop(); });
  return s.name;
}

rt::Handlers buttonHandlers(rt::Script press, bool click) {
  rt::Handlers h;
  h.press = std::move(press);
  h.rollOver = [click](rt::Ref self) {
    // Playing from frame 2 suits both sorts: a menu button runs on to its stop on frame 6, a label
    // button stops at once.
    self.gotoAndPlay(2);
    if (click) startSound(self, kClickSound);
  };
  h.rollOut = [](rt::Ref self) { self.gotoAndStop(1); };
  return h;
}

}  // namespace game
