// Pieces every carrier and frog shares: the swing, the weak spot, the health
// bar, the burst, the wreck effects and the frog itself, and the root
// numbers that steer them.
#pragma once

#include <string>
#include <vector>

#include "game/motion.h"
#include "game/names.h"
#include "runtime/clip.h"
#include "runtime/symbol.h"

namespace enemies {

// The shared bob and spin.
using game::swing;
using game::swingStep;

// A frog drifts by a pair of root numbers in its parent's space, turning
// 2 degrees a frame.
rt::Handlers drift(game::Var<double> xVar, game::Var<double> yVar);

// Symbols shared by the carriers and the final stage's frog holders; built
// once by whichever kind needs them first.
inline constexpr const char* kFrog = "enemies.frog";           // 2 frames: alive, "dead"
inline constexpr const char* kFrogAlt = "enemies.frogAlt";     // the same, purple
inline constexpr const char* kBurst = "enemies.tarkesh";       // 11 frames, plays a 9-frame burst
inline constexpr const char* kWreck = "enemies.wreck";         // 23 frames, one-shot explosion
inline constexpr const char* kSmoke = "enemies.smoke";         // 24 frames, one-shot smoke
inline constexpr const char* kShortSmoke = "enemies.smoke15";  // 15 frames, for `a`
inline constexpr const char* kSplash = "enemies.splash";       // 13 frames, one-shot
void buildShared(rt::Library& lib);

// A weak spot of `frames` frames: frame 1 shows the spot and stops; play()
// hides it for the frames after, then it wraps and shows it again.
void buildWeakSpot(rt::Library& lib, const std::string& name, const std::string& art, int frames);

// A health bar of `frames` frames, each stopping; its last frame wrecks the
// carriers at `wrecks` (paths from the main timeline). `onFrame` adds a
// script to one frame (z's bar speeds up the orbit).
struct BarScript {
  int frame;
  rt::Script script;
};
void buildHealthBar(rt::Library& lib, const std::string& name, int frames, std::vector<game::Inst> wrecks,
                    std::vector<BarScript> extra = {});

// What every carrier clip holds, on its two frames.
struct FrogPlace {
  const char* name;  // instance name of the freed frog
  double x, y, scale;
  game::Var<double> xVar;
  game::Var<double> yVar;
  bool alt = false;  // the purple frog
};
struct CarrierLayout {
  std::string symbol;  // the carrier's own symbol
  std::string body;    // the body's symbol and instance name
  game::Inst bodyName;
  rt::Transform bodyAt;
  rt::Handlers bodyHandlers;
  std::string bar;  // the health bar's symbol
  std::vector<FrogPlace> frogs;
  double burstY = 65;  // where a strike's burst shows, below the body
  bool shortSmoke = false;
  rt::Script wrecked;  // the script of the wreck frame, after the stop
};
// Builds the carrier: frame 1 the body, `blood` and `tarkesh` (following
// the body's _x), frame 2 the wreck, the smoke and the freed frogs.
rt::Symbol& buildCarrier(rt::Library& lib, const CarrierLayout& c);

// Defines a drawing once, however many kinds share it.
void drawing(rt::Library& lib, const std::string& name, const std::string& art);

// A carrier body: its picture, its weak spot clip `spotName` (when given)
// and, when `hurts`, its hurt zone `zarbe` (the drawing ART_zarbe).
void buildBody(rt::Library& lib, const std::string& name, const std::string& art, const char* spotName,
               const std::string& spotSymbol, rt::Transform spotAt, bool hurts = true);

// Lowers the count of what is left to kill.
void oneLess(const rt::Ref& root);

}  // namespace enemies
