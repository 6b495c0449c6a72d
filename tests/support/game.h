// The game in process for the tests: its library, a player stepping it, and
// the moves tests make again and again (enter a stage, let the hero go,
// drop him somewhere). Path checks are on, and a test that leaves a path
// report behind fails.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/names.h"
#include "runtime/player.h"

namespace testsupport {

struct Game {
  using Build = std::function<void(rt::Library&)>;

  rt::Library lib;
  std::vector<std::string> trace;  // the player's trace lines
  std::unique_ptr<rt::Player> p;

  // The whole game with its art; `extras` adds a test's stand-ins first.
  explicit Game(const Build& extras = {}) : Game(wholeGame(), extras) {}
  // A library of the test's own making.
  Game(const Build& build, const Build& extras) {
    game::setPathChecks(true);
    build(lib);
    if (extras) extras(lib);
    rt::PlayerOptions o;
    o.trace = [this](const std::string& line) { trace.push_back(line); };
    p = std::make_unique<rt::Player>(lib, o);
    p->start();
  }
  ~Game() { EXPECT_EQ(game::pathReports(), 0) << "a path named nothing on a frame that places its clip"; }

  static Build wholeGame() {
    return [](rt::Library& lib) {
      game::build(lib);
      EXPECT_EQ(lib.loadArt(std::string(MURKVALE_ASSETS) + "/art"), "");
    };
  }

  rt::Ref root() const { return p->root(); }
  rt::Ref at(const std::string& path) const { return root().find(path); }
  rt::Ref at(game::Inst clip) const { return root().find(clip.name); }
  double num(const std::string& path) const { return root().getPath(path).num(); }
  rt::Ref hero() const { return at(game::inst::kHero); }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) p->step();
  }
  void enter(int frame) { root().gotoAndStop(frame); }
  void release() { game::releaseHero(root()); }

  // Steps until a block has landed him; returns the frames it took, or -1.
  int land(int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      step();
      if (game::heroVar::kJump.value(hero()).isUndefined()) return i;
    }
    return -1;
  }
  // Enters a stage and lets its start go by: released now and, should the
  // stage's own start sequence release him again at its frame 48, landed
  // again well before frame 60.
  void ready(int frame) {
    enter(frame);
    step();
    release();
    step(59);
    EXPECT_TRUE(game::heroVar::kJump.value(hero()).isUndefined()) << "standing on frame " << frame;
  }
  // Puts him somewhere with no vertical motion of his own.
  void hover(double x, double y) {
    rt::Ref h = hero();
    h.setX(x);
    h.setY(y);
    game::heroVar::kJump.set(h, 0);
    game::heroVar::kMaxFall.set(h, 0);
    game::heroVar::kFall.set(h, false);
  }
  // Drops him from (x, y) at the given fall speed.
  void drop(double x, double y, double speed) {
    rt::Ref h = hero();
    h.setX(x);
    h.setY(y);
    game::heroVar::kJump.set(h, -speed);
    game::heroVar::kMaxFall.set(h, -54);
    game::heroVar::kFall.set(h, true);
  }
  rt::Rect box() const { return hero().bounds(root()); }
  rt::Rect boxOf(const std::string& path) const { return at(path).bounds(root()); }
  rt::Rect boxOf(game::Inst clip) const { return at(clip).bounds(root()); }
};

}  // namespace testsupport
