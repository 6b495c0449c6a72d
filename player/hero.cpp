// The hero `circle`: his poses, his movement variables, the per-frame update
// and the key-release latch; and the hold clip `akh` that freezes him.
#include <cmath>

#include "player/hero.h"
#include "player/parts.h"
#include "runtime/player.h"

namespace hero {

namespace {

bool isFalse(const rt::Value& v) { return rt::equals(v, rt::Value(false)); }

// Arrow keys and the space bar.
constexpr int kSpace = 32, kLeft = 37, kUp = 38, kRight = 39;

void heroLoad(rt::Ref self) {
  self.set("kd", false);
  auto j = self.player().newSound();
  j->attachSound("smb3_jump");
  self.set("j", rt::Value(std::shared_ptr<rt::Object>(j)));
  self.set("fall", false);
  self.set("jump", 0);
  self.set("speed", 6);
  self.set("jumpheight", 13);
  self.set("maxfall", -54);
}

void touchTests(rt::Ref self, const std::vector<Touch>& touches) {
  rt::Ref root = self.root();
  for (Touch t : touches) {
    switch (t) {
      case Touch::Portal:
        if (self.hitTest(root.find("exit.mame"))) {
          root.find("exit").gotoAndPlay(50);
          root.set("poyan", 1);
          root.find("akh").gotoAndStop(1);
        }
        break;
      case Touch::Rocket:
        if (self.hitTest(root.find("moshak")) && rt::equals(root.get("boro"), 1)) {
          root.find("mc").play();  // the take-off clip on the main timeline
          root.set("poyan", 1);
          root.find("akh").gotoAndStop(1);
          root.find("moshak").gotoAndStop(2);
        }
        break;
      case Touch::Sleep:
        if (self.hitTest(root.find("sleep"))) {
          root.find("hhhh").play();
          self.player().stopAllSounds();
          root.find("sleep").gotoAndStop(2);
        }
        break;
      case Touch::Spring:
        if (self.hitTest(root.find("vax"))) {
          self.set("jump", 16.5);
          self.set("fall", true);
          root.find("vax").gotoAndStop(2);
        }
        break;
    }
  }
}

void heroUpdate(rt::Ref self, const std::vector<Touch>& touches) {
  rt::Player& p = self.player();
  // 1. The box before this frame's movement: the blocks compare it with
  //    where he ends up.
  rt::Rect box = self.bounds(self.root());
  self.set("xmin", box.xmin);
  self.set("xmax", box.xmax);
  self.set("ymin", box.ymin);
  self.set("ymax", box.ymax);

  // 2. Jump start. A present `jump` (even 0) means airborne.
  if (p.keyIsDown(kUp) && isFalse(self.get("fall")) && self.get("jump").isUndefined() &&
      isFalse(self.get("kd"))) {
    self.set("kd", true);
    if (auto j = self.get("j").object<rt::Sound>()) j->start();
    self.set("fall", true);
    self.set("jump", self.get("jumpheight"));
  }

  // 3. Vertical move: the speed is lowered before the step, so a jump of 13
  //    rises 12 + 11 + ... + 1.
  rt::Value jump = self.get("jump");
  if (!jump.isUndefined()) {
    double j = jump.num();
    if (j > self.num("maxfall")) {
      j -= 1;
      self.set("jump", j);
    }
    self.setY(self.y() - j);
  }

  // 4. Walk; with both arrows held the left one wins.
  if (p.keyIsDown(kLeft)) {
    self.set("walk", true);
    self.setX(self.x() - self.num("speed"));
    self.set("_xscale", -90);
  } else if (p.keyIsDown(kRight)) {
    self.set("walk", true);
    self.setX(self.x() + self.num("speed"));
    self.set("_xscale", 90);
  } else {
    self.set("walk", false);
  }

  // 5. Pose; a goto to the pose already shown does nothing.
  if (self.get("fall").truthy()) self.gotoAndStop("jump");
  else if (self.get("walk").truthy()) self.gotoAndStop("walk");
  else self.gotoAndStop("stand");

  // 6. The stage's way out.
  touchTests(self, touches);
}

// Releasing any key re-arms the jump, unless the space bar is held then.
void heroKeyUp(rt::Ref self) {
  if (!self.player().keyIsDown(kSpace)) self.set("kd", false);
}

void holdEachFrame(rt::Ref self) {
  rt::Ref root = self.root();
  if (!rt::equals(root.get("poyan"), 1)) return;
  rt::Ref h = root.find("circle");
  h.gotoAndStop("ozaka");
  h.set("speed", 0);
  h.set("jump", 0);
  h.set("fall", false);
  h.set("maxfall", 0);
  h.setVisible(false);
}

void release(rt::Ref self) {
  rt::Ref root = self.root();
  root.set("orbitRate", 0.03);
  root.set("poyan", 0);
  rt::Ref h = root.find("circle");
  h.set("speed", 6);
  h.set("jump", 0);
  h.set("fall", true);
  h.set("maxfall", -54);
  h.set("jumpheight", 13);
  root.find("enem").set("speedx", 5);
}

}  // namespace

void buildHeroSymbols(rt::Library& lib) {
  buildFigureParts(lib);

  rt::Symbol& c = lib.clip(kHero, 5);
  c.label(1, "stand").label(2, "walk").label(3, "jump").label(4, "ozaka").label(5, "dead");
  c.stopEveryFrame();
  placePoses(c);

  // The hold clip: far off the stage, a nearly transparent cover on frame 1.
  rt::Symbol& akh = lib.clip(kHold, 2);
  akh.stopEveryFrame();
  akh.place(Put(1, "hero.holdCover", 1, 1).tf(faded(100 * 3.0 / 255)));
  akh.script(1, [](rt::Ref self) { self.setOnEnterFrame(holdEachFrame); });
  akh.script(2, release);
}

rt::Handlers heroHandlers(const HeroStart& start) {
  rt::Handlers h;
  h.load = heroLoad;
  auto touches = start.touches;
  h.enterFrame = [touches](rt::Ref self) { heroUpdate(self, touches); };
  h.keyUp = heroKeyUp;
  return h;
}

}  // namespace hero
