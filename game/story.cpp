// Frame 2: the story. The story block rises a pixel a frame over black until
// it touches the finish line far above the stage, or SKIP is pressed; both
// silence everything and open the title.
#include <algorithm>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/names.h"
#include "game/screens.h"
#include "game/screens_button.h"
#include "runtime/player.h"

namespace game {

namespace {

// Puts together the rising story for frame 2 and the two ways out of it. One clip, `gago`, gathers
// the pictures, the animated frog scene and the shadowed paragraphs, so moving that clip moves the
// whole story. Two per-frame handlers then drive the screen: the block lifts itself, and the
// finish line tests whether the block has reached it. The test finds the block by the instance
// name below, so placement and lookup must share it.
constexpr Inst kStoryBlock{"gago"};  // the rising story; the finish line ends it once they touch
constexpr uint32_t kStoryInk = 0xeae3c6;
constexpr uint32_t kStoryShadow = 0x34552a;
constexpr uint32_t kHeadingInk = 0xffa63d;

// `name` becomes part of two symbol names, `screens.story.<name>` and the same with `.shadow`, so
// it has to be unique in the table. `ink` also picks the layout: a row in kHeadingInk is set bold
// and centred, other colours plain and left-aligned.
struct StoryText {
  const char* name;
  double y;
  double height;
  double size;
  uint32_t ink;
  const char* text;
};

// Top of each text in the block's own coordinates; the heading's top is the
// top of the block, and the last paragraph's shadow (a pixel lower) is its
// bottom.
const std::vector<StoryText>& storyTexts() {
  // Static, so the table is built on the first call and the returned reference stays valid. The
  // frog scene, placed at y 709, relies on the gap between p2's bottom at 637 + 62 = 699 and p3's
  // top at 891.
  static const std::vector<StoryText> texts = {
      {"heading", 86.7, 34, 24, kHeadingInk, "Game Story :"},
      {"p1", 500, 120, 14, kStoryInk,
       "Far beyond the hills lies Bramblemoor, a busy city of animals.\n"
       "In the science lab at its heart, a careless experiment brewed\n"
       "a virus that nobody could hold. One stormy night it seeped\n"
       "into the old canal and drifted downstream, into the dry and\n"
       "frightening forest of Murkvale."},
      {"p2", 637, 62, 14, kStoryInk,
       "The frogs and toads of the forest drank the tainted water.\n"
       "Within days they began to swell, bigger and angrier than\n"
       "any frog has a right to be."},
      {"p3", 891, 120, 14, kStoryInk,
       "The swollen frogs carried the sickness wherever they hopped.\n"
       "Soon an epidemic crept out of the forest and into the city:\n"
       "wells were closed, the markets stood empty, and every night\n"
       "the croaking came a little closer to the city walls.\n"
       "Bramblemoor was in deep trouble."},
      {"p4", 1048, 62, 14, kStoryInk,
       "Professor Hollowquill, whose experiment it had been, searched\n"
       "his notes day and night for a way out. At last he put down\n"
       "his pen: there was only one who could help."},
      {"p5", 1267, 58.6, 14, kStoryInk,
       "He remembered a hero, small but fearless, who had cleared\n"
       "the marshes once before. Murkvale needs him again ...\n"
       "and the frogs are waiting."},
  };
  return texts;
}

rt::Transform at(double x, double y, double xscale = 100, double yscale = 100, double alpha = 100) {
  rt::Transform t;
  t.x = x, t.y = y, t.xscale = xscale, t.yscale = yscale, t.alpha = alpha;
  return t;
}

// The canal bank with the frogs drinking and swelling, bubbles rising.
void buildFrogScene(rt::Library& lib) {
  constexpr int kLoop = 48;
  lib.drawing("screens.storyBank", "screens/story_bank");
  lib.drawing("screens.storyFrog", "screens/story_frog");
  lib.drawing("screens.storyBubble", "screens/story_bubble");
  rt::Symbol& s = lib.clip("screens.storyFrogs", kLoop);
  s.place({.depth = 1, .symbol = "screens.storyBank", .last = kLoop});
  // Two frogs puffing up out of step with each other.
  struct Frog {
    double x, y, scale;
    bool late;  // swells while the other one shrinks
  };
  const Frog frogs[] = {{130, 128, 100, false}, {300, 134, 80, true}};
  int d = 2;
  for (const Frog& f : frogs) {
    rt::Placement p{.depth = d++,
                    .symbol = "screens.storyFrog",
                    .last = kLoop,
                    .tf = {.x = f.x, .y = f.y, .xscale = f.scale, .yscale = f.scale}};
    // The first frog's scale goes 100, 116, 100 and the late one's 92.8, 80, 92.8. First and last
    // key share one pose, so the clip wraps from frame 48 to 1 without a jump.
    const double small = f.scale, big = f.scale * 1.16;
    const double ends = f.late ? big : small, middle = f.late ? small : big;
    p.keys = {{1, at(f.x, f.y, ends, ends)},
              {kLoop / 2, at(f.x, f.y - 2, middle, middle)},
              {kLoop, at(f.x, f.y, ends, ends)}};
    s.place(p);
  }
  // Bubbles rising off the tainted water.
  const double bubbleX[] = {70, 215, 360, 410};
  for (int i = 0; i < 4; ++i) {
    int start = 1 + i * 11;
    // Bubbles start at frames 1, 12, 23 and 34. The last two would end at 51 and 62 and are cut to
    // the clip's 48, so they rise faster. The middle key at start + 6 has to stay before the end;
    // for the last bubble that is 40 against 48.
    int end = std::min(kLoop, start + 28);
    rt::Placement b{
        .depth = d++, .symbol = "screens.storyBubble", .first = start, .last = end, .tf = {.x = bubbleX[i], .y = 150}};
    // Opacity is 0 at both outer keys, so a bubble neither pops in nor vanishes with a jerk.
    b.keys = {{start, at(bubbleX[i], 150, 60, 60, 0)},
              {start + 6, at(bubbleX[i] + 3, 128, 90, 90, 90)},
              {end, at(bubbleX[i] - 4, 70, 120, 120, 0)}};
    s.place(b);
  }
}

void buildStoryBlock(rt::Library& lib) {
  buildFrogScene(lib);
  lib.drawing("screens.storySpan", "screens/story_span");
  lib.drawing("screens.storyCity", "screens/story_city");
  lib.drawing("screens.storyHero", "screens/story_hero");

  rt::Symbol& gago = lib.clip("screens.gago", 1);
  // An empty box that fixes the block's extent exactly, whatever the type.
  gago.place({.depth = 1, .symbol = "screens.storySpan"});
  gago.place({.depth = 2, .symbol = "screens.storyCity"});
  gago.place({.depth = 3, .symbol = "screens.storyFrogs", .tf = {.x = 48, .y = 709}});
  gago.place({.depth = 4, .symbol = "screens.storyHero"});

  // Six texts take two depths each, 10 to 21, clear of the pictures at 1 to 4.
  int d = 10;
  for (const StoryText& t : storyTexts()) {
    rt::TextStyle st;
    st.size = t.size;
    st.bold = t.ink == kHeadingInk;
    const bool heading = t.ink == kHeadingInk;
    st.align = heading ? rt::Align::Center : rt::Align::Left;
    rt::Rect box = heading ? rt::Rect::of(40, 506, t.y, t.y + t.height) : rt::Rect::of(44, 506, t.y, t.y + t.height);
    std::string base = std::string("screens.story.") + t.name;
    st.color = kStoryShadow;
    lib.text(base + ".shadow", box, t.text, st);
    st.color = t.ink;
    lib.text(base, box, t.text, st);
    // The copy a pixel lower right is the shadow, drawn underneath.
    gago.place({.depth = d++, .symbol = base + ".shadow", .tf = {.x = 1, .y = 1}});
    gago.place({.depth = d++, .symbol = base});
  }
}

}  // namespace

void buildStory(rt::Library& lib) {
  buildStoryBlock(lib);
  lib.drawing("screens.finishLineArt", "screens/finish_line");
  lib.clip("screens.finishLine", 1).place({.depth = 1, .symbol = "screens.finishLineArt"});

  rt::Symbol& r = root(lib);
  r.place({.depth = layer::kScreenBackground, .symbol = "screens.blackStage", .first = 2, .last = 2});

  // The heading's top starts at 358.2 + 86.7 = 444.9 on the stage, just below the SKIP label,
  // which ends at 423.9 + 20 = 443.9.
  rt::Placement block{.depth = layer::kScreenContent,
                      .name = kStoryBlock.name,
                      .symbol = "screens.gago",
                      .first = 2,
                      .last = 2,
                      .tf = {.x = 2.0, .y = 358.2}};
  block.handlers.enterFrame = [](rt::Ref self) { self.setY(self.y() - 1); };
  r.place(block);

  // The heading's top comes level with this y after 444.9 + 1252.1 = 1697 frames. By then the last
  // shadow's bottom, 1326.6 in the block, stands at -12.2, just above the stage. A longer story or
  // another rising speed changes these sums.
  rt::Placement line{.depth = layer::kScreenContent + 10,
                     .name = "finishLine",
                     .symbol = "screens.finishLine",
                     .first = 2,
                     .last = 2,
                     .tf = {.x = -224.8, .y = -1252.1}};
  line.handlers.enterFrame = [](rt::Ref self) {
    if (!self.hitTest(findPart(self.root(), kStoryBlock))) return;
    // Stopping comes before the jump, so it cannot silence anything that frame 3 starts.
    self.player().stopAllSounds();
    self.root().gotoAndStop(3);
  };
  r.place(line);

  LabelLook skipLook;
  skipLook.width = 48;
  skipLook.height = 20;
  skipLook.size = 13;
  labelButton(lib, "screens.skip", "SKIP", skipLook);
  // Its depth of 200 is above the block's 110, so the text rises behind the label.
  rt::Placement skip{.depth = layer::kScreenButtons,
                     .name = "skip",
                     .symbol = "screens.skip",
                     .first = 2,
                     .last = 2,
                     .tf = {.x = 493.7, .y = 423.9}};
  skip.handlers = buttonHandlers([](rt::Ref self) {
    self.player().stopAllSounds();
    self.root().gotoAndStop(3);
  });
  r.place(skip);
}

}  // namespace game
