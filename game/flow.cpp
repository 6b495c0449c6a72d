/*
 * Stores and calls named functions on clips, loads music into a holder clip, sends the host its
 * settings and builds the main timeline.
 */
#include "game/flow.h"

#include "game/game.h"
#include "game/names.h"
#include "runtime/player.h"

namespace game {

void defineFunction(const rt::Ref& on, Var<Function> name, rt::Script fn) {
  name.set(on, std::make_shared<Function>(std::move(fn)));
}

bool callFunction(const rt::Ref& on, Var<Function> name) {
  auto f = name.of(on);
  // False covers both a missing name and a stored empty script.
  if (!f || !f->fn) return false;
  f->fn(on);
  return true;
}

void makeMusicHolder(const rt::Ref& root, const std::string& file) {
  rt::Ref mcu = root.createEmpty(inst::kMusicHolder.name, 10);
  prop::kXScale.set(mcu, 6);
  prop::kYScale.set(mcu, 6);
  mcu.setX(900);
  mcu.setY(900);
  mcu.loadMovie(file);
}

void sendScreenCommands(const rt::Ref& root) {
  // Tested before player() is reached, so an empty root sends nothing.
  if (!root) return;
  rt::Player& p = root.player();
  p.fscommand("FSCommand:allowscale", "false");
  p.fscommand("FSCommand:showmenu", "false");
  // Key presses then reach the movie instead of triggering the Flash player's own shortcuts.
  p.fscommand("FSCommand:trapallkeys", "true");
}

void buildFlow(rt::Library& lib) {
  rt::Symbol& r = root(lib);
  // The main timeline never plays on its own: every screen stops it.
  r.stopEveryFrame();
  buildFurniture(lib);
  buildInterludes(lib);
  buildEntries(lib);
}

}  // namespace game
