// Rows that every stage on foot shares, for the roster files.
#pragma once

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game/kind.h"
#include "game/names.h"
#include "player/hero.h"

namespace stages {

using game::Box;
using game::Row;

// The hero at his start with what he carries: the bullet template parked
// below the stage, the fire key, and the hold far off it. A stage whose
// bullets fly at a speed of their own gives `fixedBulletSpeed`.
inline std::vector<Row> heroAt(double x, double y, double fixedBulletSpeed = 0) {
  return {
      {.kind = "hero", .name = game::inst::kHero, .x = x, .y = y, .xscale = hero::kScaleX, .yscale = hero::kScaleY},
      {.kind = "hold", .name = game::inst::kHold, .x = -1400, .y = -1200},
      {.kind = "fireKey", .x = 275, .y = 560},
      {.kind = "bullet",
       .name = game::inst::kBullet,
       .x = 569.5,
       .y = 486.6,
       .xscale = 64.1,
       .yscale = 254.7,
       .params = {{game::param::kFixedSpeed, fixedBulletSpeed}}},
  };
}

// The two stage edges push him back in: the right one from `rightWall`.
inline std::vector<Row> edges(double rightWall) {
  return {
      {.kind = "pusher", .box = Box{-68.5, -20.5, 240.8, 438.7}, .params = {{game::param::kPush, 17}}},
      {.kind = "pusher", .box = Box{rightWall, rightWall + 48, 243.1, 441.1}, .params = {{game::param::kPush, -17}}},
  };
}

// The ground most stages stand on.
inline Row ground(game::Inst name = {""}) {
  return {.kind = "ground", .name = name, .box = Box{-84.6, 802.0, 426.9, 476.2}};
}

// The white flash of a bullet's hit, over everything the stage holds.
inline Row glare() { return {.kind = "glare", .name = game::inst::kGlare}; }

// The HUD band and the stage's own items beside it: stage n's number.
inline std::vector<Row> hud(int n) {
  return {
      {.kind = "ammoField", .x = 236.7, .y = 2.6, .xscale = 452.9},
      {.kind = std::array{"stageNumber1", "stageNumber2", "stageNumber3", "stageNumber4", "stageNumber5",
                          "stageNumber6", "stageNumber7"}[size_t(n - 1)],
       .x = 168.7,
       .y = 5.8},
      {.kind = "levelLabel", .x = 102.5, .y = 10.7},
      {.kind = "hud", .name = game::inst::kHud, .x = 2.5, .y = 3.0},
  };
}

// Being hurt and dying: the hurt sequence, its red glow and burst, the
// explosion, "HARA  KIRI !", and the clip that makes the hero blink (stage 5's
// root tick does that itself).
inline std::vector<Row> hurtAndDeath(bool blinkWatch = true) {
  std::vector<Row> rows;
  if (blinkWatch) rows.push_back({.kind = "blinkWatch", .name = {"blinkWatch"}, .x = -18, .y = 558});
  rows.insert(
      rows.end(),
      {
          {.kind = "haraKiri", .name = game::inst::kHaraKiri, .x = 275, .y = 225},
          {.kind = "deathCloud", .name = game::inst::kDeathCloud, .x = -200, .y = -200},
          {.kind = "hurtBurst", .name = game::inst::kHurtBurst, .x = -100, .y = -100, .xscale = 18.9, .yscale = 19.2},
          {.kind = "redGlow", .name = game::inst::kRedGlow},
          {.kind = "hurt", .name = game::inst::kHurt},
      });
  return rows;
}

// The hidden coin count carried from stage 1 into stage 2.
inline Row savegame() { return {.kind = "savegame", .name = {"savegame"}, .x = 458, .y = 528}; }

// Coins at these points, each lying right of and below its origin unless
// turned.
inline constexpr double kCoinLeftAbove = 180;   // turned: left of and above its origin
inline constexpr double kCoinRightAbove = -90;  // turned: right of and above its origin
inline std::vector<Row> coins(std::initializer_list<std::pair<double, double>> at, double rotation = 0) {
  std::vector<Row> out;
  for (auto [x, y] : at) out.push_back({.kind = "coin", .x = x, .y = y, .rotation = rotation});
  return out;
}

// A pick-up's sliding text, resting just off the right edge at height y.
inline Row message(const char* kind, game::Inst name, double y) {
  return {.kind = kind, .name = name, .x = 560, .y = y};
}

// The way out: the key's holder and the portal where the stage puts them,
// the "WELL   DONE  !" slide and, but on the final stage (whose portal
// leads to its ending), the watcher that shows the key and the fade.
inline std::vector<Row> exitAt(double keyX, double keyY, double portalX, double portalY, bool final = false) {
  std::vector<Row> rows;
  if (!final) {
    rows.push_back({.kind = "exitFade", .name = game::inst::kExitFade});
    rows.push_back({.kind = "clearWatch", .name = {"clearWatch"}, .x = 40, .y = 568});
  }
  rows.insert(
      rows.end(),
      {
          {.kind = "wellDone", .name = game::inst::kWellDone, .y = 190},
          {.kind = "portal", .name = game::inst::kPortal, .x = portalX, .y = portalY, .xscale = 184.2, .yscale = 185.1},
          {.kind = "exitKey", .name = game::inst::kClearBanner, .x = keyX, .y = keyY, .xscale = 63.7, .yscale = 61.9},
      });
  return rows;
}

// Stage 6's way out: the rocket on its stand, its take-off, the slide and
// the fade into the flight.
inline std::vector<Row> rocketExit() {
  return {
      {.kind = "rocketFade", .name = game::inst::kRocketFade},
      {.kind = "wellDone", .name = game::inst::kRocketWellDone, .y = 190},
      {.kind = "launch", .name = game::inst::kLaunch, .x = 253.4, .y = 394.6},
      {.kind = "rocketWatch", .name = {"clearWatch"}, .x = 40, .y = 568},
      {.kind = "rocket", .name = game::inst::kRocket, .x = 250.2, .y = 364.3},
  };
}

// The same rows, kept on, the same instances, up to a later frame.
inline std::vector<Row> keptInto(std::vector<Row> rows, int frame) {
  for (Row& r : rows) r.through = frame;
  return rows;
}

inline std::vector<Row> join(std::initializer_list<std::vector<Row>> parts) {
  std::vector<Row> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace stages
