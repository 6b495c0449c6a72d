// The real game for the benchmarks: its library with its art, players
// driven by automation scripts into the busiest frames of each stage, and
// the table of those frames.
#pragma once

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/automation.h"
#include "game/game.h"
#include "game/names.h"
#include "runtime/player.h"

namespace real {

inline const std::string kArtDir = std::string(MURKVALE_SOURCE_ASSETS) + "/art";

// The whole game, built once.
inline const rt::Library& library() {
  static rt::Library* lib = [] {
    auto* l = new rt::Library;
    game::build(*l);
    if (auto why = l->loadArt(kArtDir); !why.empty()) {
      std::fprintf(stderr, "bench: broken asset %s\n", why.c_str());
      std::exit(1);
    }
    return l;
  }();
  return *lib;
}

// Runs script text on p as a headless run does; false (with the reason on
// standard error) when it does not parse or an expect fails.
inline bool runScript(rt::Player& p, const std::string& text, const std::string& name) {
  std::string err;
  auto cmds = app::parseScript(text, name, err);
  if (!cmds) {
    std::fprintf(stderr, "bench: %s\n", err.c_str());
    return false;
  }
  std::ostringstream out, errs;
  app::ScriptRunner runner(std::move(*cmds), name, out, errs);
  for (;;) {
    long long frames = runner.runUntilWait(p);
    if (frames == 0 && runner.done()) break;
    for (long long i = 0; i < frames; ++i) p.step();
  }
  if (runner.failed() || !errs.str().empty()) {
    std::fprintf(stderr, "bench: %s: %s%s\n", name.c_str(), out.str().c_str(), errs.str().c_str());
    return false;
  }
  return true;
}

inline std::unique_ptr<rt::Player> newPlayer() {
  auto p = std::make_unique<rt::Player>(library(), rt::PlayerOptions{});
  p->start();
  return p;
}

// The first clip under `in` (depth first) placed from the named symbol.
inline rt::Clip* findSymbol(rt::Clip* in, const std::string& symbol) {
  if (!in) return nullptr;
  for (auto& [k, ch] : in->children) {
    if (ch->removed()) continue;
    if (ch->sym->name == symbol) return ch.get();
    if (rt::Clip* c = findSymbol(ch.get(), symbol)) return c;
  }
  return nullptr;
}

// One busy stretch of the real game: how to get there, and what to do
// before each frame so it stays as busy (flashes kept going).
struct Case {
  const char* name;
  std::string setup;                             // automation script
  std::function<void(rt::Player&, int)> before;  // before each measured frame; may be empty
  bool cycles = true;                            // also a frame-cycle case (not when `before` itself runs cycles)
};

// The hero wears armor so that nothing ends the stretch, and stands still.
inline std::string armored(int stage, int settle) {
  return "stage " + std::to_string(stage) + " released\nwait 1\nset _root.yahoo 1\nwait " + std::to_string(settle) +
         "\n";
}

// The hit glare over the whole stage, started again whenever it ends.
inline void keepGlare(rt::Player& p, int) {
  rt::Ref g = game::findPart(p.root(), game::inst::kGlare);
  if (g && g.currentFrame() == 1) g.play();
}

// Stage 5's lightning held on its flicker (frames 5 to 11 of its loop).
inline void keepLightning(rt::Player& p, int) {
  rt::Clip* l = findSymbol(p.root().raw(), "stage.lightning");
  if (l && (l->frame < 5 || l->frame >= 11)) rt::Ref(l).gotoAndPlay(5);
}

inline const std::vector<Case>& cases() {
  static const std::vector<Case> all = [] {
    std::vector<Case> v;
    static const char* const kStage[] = {"", "stage1", "stage2", "stage3", "stage4", "stage5", "stage6", "stage7"};
    static const char* const kGlared[] = {"",
                                          "stage1_glare",
                                          "stage2_glare",
                                          "stage3_glare",
                                          "stage4_glare",
                                          "stage5_glare",
                                          "stage6_glare",
                                          "stage7_glare"};
    for (int s = 1; s <= 7; ++s) {
      v.push_back({kStage[s], armored(s, 60), nullptr});
      v.push_back({kGlared[s], armored(s, 60), keepGlare});
    }
    // The start of a stage: the dimmed stage, the banner and the portal's
    // turning glow over it, entered again every 60 frames.
    v.push_back({"stage1_start", "stage 1\nwait 8\n",
                 [](rt::Player& p, int f) {
                   if (f % 60 != 59) return;
                   p.root().gotoAndStop(game::kStage1 + 1);
                   p.root().gotoAndStop(game::kStage1);
                   p.step();
                 },
                 false});
    // Stage 5 at its worst: the lightning's flicker over the hold's tint
    // and the glare.
    v.push_back({"stage5_lightning_hold",
                 armored(5, 60) + "call " + game::rootPath(game::inst::kHoldGlare) + " play\nwait 8\n",
                 [](rt::Player& p, int f) {
                   keepLightning(p, f);
                   keepGlare(p, f);
                 }});
    // The boss fight: the helicopter taken off and going round, its
    // escorts sent again whenever the last has gone, the glare on.
    v.push_back({"stage7_boss", armored(7, 200) + "call _root.hhhh play\nwait 80\ncall _root.mami play\nwait 30\n",
                 [](rt::Player& p, int f) {
                   rt::Ref escorts = p.root().find("mami");
                   if (escorts && escorts.currentFrame() == 1) escorts.play();
                   keepGlare(p, f);
                 }});
    // The flight: smoke puffs behind the ship and the mine field scrolling
    // in, the ship steered about.
    auto steer = [](rt::Player& p, int f) {
      int k = (f / 20) % 4;
      static const int kKeys[] = {39, 38, 37, 40};
      p.keyUp(kKeys[(k + 3) % 4]);
      p.keyDown(kKeys[k]);
    };
    v.push_back(
        {"flight", "goto 15\nwait 1\nkeydown right\nwait 30\nkeyup right\nkeydown up\nwait 20\nkeyup up\n", steer});
    // Later in the flight: the formation the course releases at 2,555.
    v.push_back({"flight_formation", "goto 15\nwait 2570\n", steer});
    return v;
  }();
  return all;
}

// A player at the start of a case's busy stretch.
inline std::unique_ptr<rt::Player> enter(const Case& c) {
  auto p = newPlayer();
  if (!runScript(*p, c.setup, c.name)) std::exit(1);
  return p;
}

}  // namespace real
