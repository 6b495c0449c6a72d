// Frame 19, "payan": the credits roll rising half a pixel a frame over the
// end screens' background, with MENU and EXIT (shared with game over).
#include <string>
#include <vector>

#include "game/game.h"
#include "game/screens.h"
#include "game/screens_button.h"
#include "runtime/player.h"

namespace game {

namespace {

constexpr double kRollWidth = 424;  // the roll is centred on the stage
constexpr uint32_t kLabelInk = 0xffa63d;
constexpr uint32_t kNameInk = 0xeae3c6;
constexpr uint32_t kShadowInk = 0x1c1430;
constexpr uint32_t kPersianInk = 0xb9dc8a;

const char* const kTeam = "the Murkvale team";
const char* const kTeamFa = "گروه مورک‌ویل";

// A new kind needs its own case in buildRoll's switch; without one its row would use up a number
// but place nothing.
enum class Kind { Title, Role, Persian, Line, Rights };

// One row of the roll, y being the top of its text box inside the roll. Role and Persian rows must
// have a name, since buildRoll makes text of it; for the other kinds it is null and goes unread.
struct CreditLine {
  double y;
  Kind kind;
  const char* label;  // role label, or the whole line
  const char* name;   // for roles: who or where
};

// The order of the rows settles only their symbol numbers and depths. Where a row appears comes
// from its y alone, so a row added in between moves none of the others.
const std::vector<CreditLine>& creditLines() {
  static const std::vector<CreditLine> lines = {
      {2, Kind::Title, "This Game is Demo Version", nullptr},
      {76, Kind::Title, "To   Be   Continue ......", nullptr},
      {327, Kind::Role, "Designed By :", kTeam},
      {370, Kind::Persian, "طراحی :", kTeamFa},
      {425, Kind::Role, "Level Designer :", kTeam},
      {461, Kind::Persian, "طراحی مرحله‌ها :", kTeamFa},
      {511, Kind::Role, "Graphic Designer :", kTeam},
      {553, Kind::Persian, "طراحی گرافیک :", kTeamFa},
      {604, Kind::Role, "Programming :", kTeam},
      {645, Kind::Persian, "برنامه‌نویسی :", kTeamFa},
      {703, Kind::Role, "Sounds :", "murkvale.example/sounds"},
      {760, Kind::Role, "Musics :", "murkvale.example/music"},
      {822, Kind::Role, "Used  Software :", "Murkvale Movie Runtime 0.1"},
      {868, Kind::Persian, "نرم‌افزار به‌کاررفته :", "موتور فیلم مورک‌ویل"},
      {924, Kind::Line, "runtime.murkvale.example", nullptr},
      {991, Kind::Line, "Translate The Game Story :", nullptr},
      {1039, Kind::Persian, "ترجمهٔ داستان بازی :", kTeamFa},
      {1163, Kind::Line, "studio.murkvale.example", nullptr},
      {1213, Kind::Line, "www.murkvale.example", nullptr},
      {1258, Kind::Line, "Contact :  hello@murkvale.example", nullptr},
      {1482, Kind::Rights, "\xC2\xA9 the Murkvale team. All rights reserved.", nullptr},
  };
  return lines;
}

// An English line and its shadow copy 1.5 px to the right, drawn first.
void placeShadowed(rt::Library& lib, rt::Symbol& roll, int& d, const std::string& name, rt::Rect box,
                   const std::string& text, rt::TextStyle st) {
  rt::TextStyle shadow = st;
  shadow.color = kShadowInk;
  lib.text(name + ".shadow", box, text, shadow);
  lib.text(name, box, text, st);
  // d is the caller's counter and goes up by two here. The shadow takes the lower depth and so
  // lies beneath its text.
  roll.place({.depth = d++, .symbol = name + ".shadow", .tf = {.x = 1.5}});
  roll.place({.depth = d++, .symbol = name});
}

// Lays the box, the picture and the texts into one clip, with depths from the single counter d.
// The picture is chosen here, once, so the interludes' symbols must be in the library before this
// runs.
void buildRoll(rt::Library& lib) {
  lib.drawing("screens.rightsBox", "screens/rights_box");
  rt::Symbol& roll = lib.clip("screens.creditsRoll", 1);
  int d = 1;
  // Placed at the lowest depth so that it lies under the texts; its top is 15 px above the rights
  // line at 1482.
  roll.place({.depth = d++, .symbol = "screens.rightsBox", .tf = {.y = 1467}});
  // The interludes' swamp picture, small, in a frame. Should the interludes'
  // art be missing, the story's frog scene stands in for it.
  if (lib.find("flow.swampBack") && lib.find("flow.swampLife")) {
    lib.drawing("screens.pictureFrame", "screens/picture_frame");
    rt::Symbol& pic = lib.clip("screens.creditsPicture", 1);
    pic.place({.depth = 1, .symbol = "flow.swampBack"});
    pic.place({.depth = 2, .symbol = "flow.swampLife"});
    pic.place({.depth = 3, .symbol = "screens.pictureFrame"});
    // In percent. The sum below takes 5.5 px of width for each percent, so 26 gives 143 px and x =
    // (424 - 143) / 2 = 140.5.
    constexpr double kScale = 26;
    roll.place({.depth = d++,
                .symbol = "screens.creditsPicture",
                .tf = {.x = (kRollWidth - 5.5 * kScale) / 2, .y = 209, .xscale = kScale, .yscale = kScale}});
  } else {
    roll.place({.depth = d++,
                .symbol = "screens.storyFrogs",
                .tf = {.x = (kRollWidth - 270) / 2, .y = 209, .xscale = 60, .yscale = 60}});
  }

  // Numbers the rows from 0 to keep symbol names apart: the third row, a Role, defines
  // screens.credits.2.label and screens.credits.2.name, each with a .shadow beside it.
  int n = 0;
  for (const CreditLine& l : creditLines()) {
    const std::string name = "screens.credits." + std::to_string(n++);
    switch (l.kind) {
      case Kind::Title:
        // Only the title at y 2 is above the 50 mark and gets size 20; the one at 76 gets 18.
        placeShadowed(lib, roll, d, name, rt::Rect::of(0, kRollWidth, l.y, l.y + 30), l.label,
                      rt::textStyle(l.y < 50 ? 20 : 18, kLabelInk, rt::Align::Center, true));
        break;
      case Kind::Role:
        // Label right of the middle gap, name left of it.
        placeShadowed(lib, roll, d, name + ".label", rt::Rect::of(0, kRollWidth / 2 - 8, l.y, l.y + 22), l.label,
                      rt::textStyle(14, kLabelInk, rt::Align::Right, true));
        // The label box ends at 424 / 2 - 8 = 204 and this one starts at 220, which leaves 16 px
        // between them.
        placeShadowed(lib, roll, d, name + ".name", rt::Rect::of(kRollWidth / 2 + 8, kRollWidth, l.y, l.y + 22), l.name,
                      rt::textStyle(14, kNameInk, rt::Align::Left));
        break;
      case Kind::Persian: {
        rt::TextStyle fa = rt::textStyle(15, kPersianInk, rt::Align::Center);
        fa.font = "Noto Sans Arabic";
        fa.rtl = true;
        // Label and name share one right-to-left text with two spaces between them. No shadow is
        // made, so the row takes a single depth.
        lib.text(name, rt::Rect::of(0, kRollWidth, l.y, l.y + 34), std::string(l.label) + "  " + l.name, fa);
        roll.place({.depth = d++, .symbol = name});
        break;
      }
      case Kind::Line:
        placeShadowed(lib, roll, d, name, rt::Rect::of(0, kRollWidth, l.y, l.y + 22), l.label,
                      rt::textStyle(14, kNameInk, rt::Align::Center));
        break;
      case Kind::Rights:
        placeShadowed(lib, roll, d, name, rt::Rect::of(0, kRollWidth, l.y, l.y + 22), l.label,
                      rt::textStyle(13, kNameInk, rt::Align::Center, true));
        break;
    }
  }
}

}  // namespace

// The MENU and EXIT pair of both end screens.
static void placeEndButtons(rt::Library& lib, rt::Symbol& r) {
  LabelLook look;
  look.width = 56;
  look.height = 20;
  look.size = 13;
  labelButton(lib, "screens.endMenu", "MENU", look);
  look.width = 48;
  labelButton(lib, "screens.endExit", "EXIT", look);
  rt::Placement menu{.depth = layer::kScreenButtons,
                     .name = "menuButton",
                     .symbol = "screens.endMenu",
                     .first = kCredits,
                     .last = kGameOver,
                     .tf = {.x = 479.6, .y = 400.2}};
  menu.handlers = buttonHandlers([](rt::Ref self) {
    // Silence comes before the jump, so that a sound started by the frame being entered is not cut
    // off with the old ones.
    self.player().stopAllSounds();
    self.root().gotoAndStop(3);
  });
  r.place(menu);
  rt::Placement exit{.depth = layer::kScreenButtons + 1,
                     .name = "exitButton",
                     .symbol = "screens.endExit",
                     .first = kCredits,
                     .last = kGameOver,
                     .tf = {.x = 489.1, .y = 422.9}};
  exit.handlers = buttonHandlers([](rt::Ref self) { self.player().fscommand("FSCommand:quit", ""); });
  r.place(exit);
}

// Defines the symbols before placing them on the main timeline. The background and buttons stay
// from kCredits to kGameOver, while the roll is on kCredits alone.
void buildCredits(rt::Library& lib) {
  buildRoll(lib);
  lib.drawing("screens.endBack", "screens/end_back");

  rt::Symbol& r = root(lib);
  // The background art is drawn narrow and stretched across the stage.
  r.place({.depth = layer::kScreenBackground,
           .symbol = "screens.endBack",
           .first = kCredits,
           .last = kGameOver,
           .tf = {.xscale = 137}});
  rt::Placement roll{.depth = layer::kScreenContent,
                     .name = "credits",
                     .symbol = "screens.creditsRoll",
                     .first = kCredits,
                     .last = kCredits,
                     .tf = {.x = 63.3, .y = 428.5}};
  // The main timeline stands still, so the roll has to move itself. The rights line starts at
  // 428.5 + 1482 = 1910.5 and reaches y 0 after 3821 frames.
  roll.handlers.enterFrame = [](rt::Ref self) { self.setY(self.y() - 0.5); };
  r.place(roll);
  placeEndButtons(lib, r);
}

}  // namespace game
