// Frame 2: the story. The story block rises a pixel a frame over black until
// it touches the finish line far above the stage, or SKIP is pressed; both
// silence everything and open the title.
#include <algorithm>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/screens.h"
#include "game/screens_button.h"
#include "runtime/player.h"

namespace game {

namespace {

constexpr uint32_t kStoryInk = 0xeae3c6;
constexpr uint32_t kStoryShadow = 0x34552a;
constexpr uint32_t kHeadingInk = 0xffa63d;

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
  s.place(placeAt(1, "", "screens.storyBank", 1, kLoop, 0, 0));
  // Two frogs puffing up out of step with each other.
  struct Frog {
    double x, y, scale;
    bool late;  // swells while the other one shrinks
  };
  const Frog frogs[] = {{130, 128, 100, false}, {300, 134, 80, true}};
  int d = 2;
  for (const Frog& f : frogs) {
    rt::Placement p = placeAt(d++, "", "screens.storyFrog", 1, kLoop, f.x, f.y, f.scale, f.scale);
    const double small = f.scale, big = f.scale * 1.16;
    const double ends = f.late ? big : small, middle = f.late ? small : big;
    p.keys = {{1, at(f.x, f.y, ends, ends)}, {kLoop / 2, at(f.x, f.y - 2, middle, middle)}, {kLoop, at(f.x, f.y, ends, ends)}};
    s.place(p);
  }
  // Bubbles rising off the tainted water.
  const double bubbleX[] = {70, 215, 360, 410};
  for (int i = 0; i < 4; ++i) {
    int start = 1 + i * 11;
    int end = std::min(kLoop, start + 28);
    rt::Placement b = placeAt(d++, "", "screens.storyBubble", start, end, bubbleX[i], 150);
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
  gago.place(placeAt(1, "", "screens.storySpan", 1, 1, 0, 0));
  gago.place(placeAt(2, "", "screens.storyCity", 1, 1, 0, 0));
  gago.place(placeAt(3, "", "screens.storyFrogs", 1, 1, 48, 709));
  gago.place(placeAt(4, "", "screens.storyHero", 1, 1, 0, 0));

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
    gago.place(placeAt(d++, "", base + ".shadow", 1, 1, 1, 1));
    gago.place(placeAt(d++, "", base, 1, 1, 0, 0));
  }
}

}  // namespace

void buildStory(rt::Library& lib) {
  buildStoryBlock(lib);
  lib.drawing("screens.finishLineArt", "screens/finish_line");
  lib.clip("screens.finishLine", 1).place(placeAt(1, "", "screens.finishLineArt", 1, 1, 0, 0));

  rt::Symbol& r = root(lib);
  r.place(placeAt(depth::kBackground, "", "screens.blackStage", 2, 2, 0, 0));

  rt::Placement block = placeAt(depth::kContent, "gago", "screens.gago", 2, 2, 2.0, 358.2);
  block.handlers.enterFrame = [](rt::Ref self) { self.setY(self.y() - 1); };
  r.place(block);

  rt::Placement line = placeAt(depth::kContent + 10, "finishLine", "screens.finishLine", 2, 2, -224.8, -1252.1);
  line.handlers.enterFrame = [](rt::Ref self) {
    if (!self.hitTest("_root.gago")) return;
    self.player().stopAllSounds();
    self.root().gotoAndStop(3);
  };
  r.place(line);

  LabelLook skipLook;
  skipLook.width = 48;
  skipLook.height = 20;
  skipLook.size = 13;
  labelButton(lib, "screens.skip", "SKIP", skipLook);
  rt::Placement skip = placeAt(depth::kButtons, "skip", "screens.skip", 2, 2, 493.7, 423.9);
  skip.handlers = buttonHandlers([](rt::Ref self) {
    self.player().stopAllSounds();
    self.root().gotoAndStop(3);
  });
  r.place(skip);
}

}  // namespace game
