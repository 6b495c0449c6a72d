#include "enemies/parts.h"

#include <cmath>

#include "game/look.h"
#include "game/names.h"
#include "game/screens_button.h"
#include "runtime/player.h"

namespace enemies {

namespace {

constexpr game::Inst kFrogBody{"body"};  // a frog's swinging body

// Key drawings spread over a one-shot effect's frames: each drawing holds
// for its share of `frames`, and the last frame is empty.
void keyedEffect(rt::Symbol& s, const std::vector<std::string>& drawings, int first, int last) {
  const int n = int(drawings.size());
  const int span = last - first + 1;
  for (int i = 0; i < n; ++i) {
    int a = first + span * i / n, b = first + span * (i + 1) / n - 1;
    s.place({.depth = 1, .symbol = drawings[size_t(i)], .first = a, .last = b});
  }
}

// The drawings enemies/NAME_1 ... NAME_n of an effect.
std::vector<std::string> effectDrawings(rt::Library& lib, const std::string& name, int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) {
    std::string sym = "enemies.art." + name + std::to_string(i);
    drawing(lib, sym, "enemies/" + name + "_" + std::to_string(i));
    out.push_back(sym);
  }
  return out;
}

}  // namespace

rt::Handlers drift(game::Var<double> xVar, game::Var<double> yVar) {
  rt::Handlers h;
  h.enterFrame = [xVar, yVar](rt::Ref self) {
    rt::Ref root = self.root();
    game::spinStep(self, 2);
    self.setX(self.x() + xVar.of(root));
    self.setY(self.y() + yVar.of(root));
  };
  return h;
}

void drawing(rt::Library& lib, const std::string& name, const std::string& art) {
  if (!lib.find(name)) lib.drawing(name, art);
}

void buildBody(rt::Library& lib, const std::string& name, const std::string& art, const char* spotName,
               const std::string& spotSymbol, rt::Transform spotAt, bool hurts) {
  drawing(lib, name + ".art", art);
  rt::Symbol& body = lib.clip(name, 1);
  body.place({.depth = 1, .symbol = name + ".art"});
  if (spotName) body.place({.depth = 2, .name = spotName, .symbol = spotSymbol, .tf = spotAt});
  if (!hurts) return;
  drawing(lib, name + ".zone", art + "_zarbe");
  lib.clip(name + ".zarbe", 1).place({.depth = 1, .symbol = name + ".zone", .tf = {.alpha = game::kHiddenAlpha}});
  body.place({.depth = 3, .name = "zarbe", .symbol = name + ".zarbe"});
}

void oneLess(const rt::Ref& root) { game::var::kEnemiesLeft.set(root, game::var::kEnemiesLeft.of(root) - 1); }

void buildShared(rt::Library& lib) {
  if (lib.find(kFrog)) return;
  // The frog: a swollen body bobbing inside a clip that tumbles; dead, it
  // empties and croaks once, and drifts on empty (quirk::kDeadFrogDrifts).
  for (auto [name, art] : {std::pair{kFrog, "frog"}, std::pair{kFrogAlt, "frog_alt"}}) {
    const std::string n = name;
    lib.drawing(n + ".art", std::string("enemies/") + art);
    lib.clip(n + ".body", 1).place({.depth = 1, .symbol = n + ".art"});
    rt::Symbol& frog = lib.clip(n, 2);
    frog.label(2, "dead");
    frog.stopEveryFrame();
    frog.place({.depth = 1, .name = kFrogBody.name, .symbol = n + ".body", .handlers = swing(4)});
    frog.script(2, [](rt::Ref self) { game::startSound(self, "croak"); });
  }

  // The burst of a strike: nine frames with a sound, then back to empty.
  rt::Symbol& burst = lib.clip(kBurst, 11);
  burst.script(1, [](rt::Ref self) { self.stop(); });
  burst.script(2, [](rt::Ref self) { game::startSound(self, "burst"); });
  keyedEffect(burst, effectDrawings(lib, "tarkesh", 4), 2, 10);

  // The wreck: an explosion with its sound, a plume of smoke after it; both
  // end empty and stopped.
  rt::Symbol& wreck = lib.clip(kWreck, 23);
  wreck.script(1, [](rt::Ref self) { game::startSound(self, "wreck"); });
  wreck.script(23, [](rt::Ref self) { self.stop(); });
  keyedEffect(wreck, effectDrawings(lib, "wreck", 5), 1, 22);
  for (auto [name, frames] : {std::pair{kSmoke, 24}, std::pair{kShortSmoke, 15}}) {
    rt::Symbol& smoke = lib.clip(name, frames);
    smoke.script(frames, [](rt::Ref self) { self.stop(); });
    keyedEffect(smoke, effectDrawings(lib, "smoke", 3), 1, frames - 1);
  }
  // Where a diving carrier strikes the ground.
  rt::Symbol& splash = lib.clip(kSplash, 13);
  splash.script(13, [](rt::Ref self) { self.stop(); });
  keyedEffect(splash, effectDrawings(lib, "splash", 3), 1, 12);
}

void buildWeakSpot(rt::Library& lib, const std::string& name, const std::string& art, int frames) {
  drawing(lib, name + ".art", art);
  rt::Symbol& s = lib.clip(name, frames);
  s.script(1, [](rt::Ref self) { self.stop(); });
  s.place({.depth = 1, .symbol = name + ".art"});
}

void buildHealthBar(rt::Library& lib, const std::string& name, int frames, std::vector<game::Inst> wrecks,
                    std::vector<BarScript> extra) {
  rt::Symbol& bar = lib.clip(name, frames);
  bar.stopEveryFrame();
  // Full, then 21 % and 10 % of its width (and 4 % on the five-frame bar),
  // the last frame empty.
  std::vector<const char*> fills = {"full", "21", "10", "empty"};
  if (frames == 5) fills.insert(fills.begin() + 3, "04");
  for (int f = 1; f <= frames; ++f) {
    const std::string sym = std::string("enemies.art.blood.") + fills[size_t(f - 1)];
    drawing(lib, sym, std::string("enemies/blood_") + fills[size_t(f - 1)]);
    bar.place({.depth = 1, .symbol = sym, .first = f, .last = f});
  }
  // One hit from wrecked: the wreck is pictured ahead.
  bar.script(frames - 1, [wrecks](rt::Ref self) {
    for (game::Inst w : wrecks) game::find(self.root(), w).foresee(2);
  });
  bar.script(frames, [wrecks](rt::Ref self) {
    for (game::Inst w : wrecks) game::find(self.root(), w).gotoAndStop(2);
  });
  for (BarScript& b : extra) bar.script(b.frame, std::move(b.script));
}

rt::Symbol& buildCarrier(rt::Library& lib, const CarrierLayout& c) {
  buildShared(lib);
  rt::Symbol& s = lib.clip(c.symbol, 2);
  s.stopEveryFrame();
  // The bar and the burst keep to the body's _x, which never moves inside
  // its carrier; they sit above it.
  rt::Handlers follow;
  follow.enterFrame = [body = c.bodyName](rt::Ref self) { self.setX(game::findPart(self.parent(), body).x()); };
  s.place({.depth = 1, .name = c.bodyName.name, .symbol = c.body, .tf = c.bodyAt, .handlers = c.bodyHandlers});
  s.place({.depth = 2,
           .name = game::inst::kHealthBarPart.name,
           .symbol = c.bar,
           .tf = {.x = c.bodyAt.x, .y = -10},
           .handlers = follow});
  s.place({.depth = 3,
           .name = game::inst::kBurstPart.name,
           .symbol = kBurst,
           .tf = {.x = c.bodyAt.x, .y = c.burstY},
           .handlers = follow});

  s.place({.depth = 1, .symbol = kWreck, .first = 2, .last = 2, .tf = {.x = c.bodyAt.x, .y = c.bodyAt.y}});
  s.place({.depth = 2,
           .symbol = c.shortSmoke ? kShortSmoke : kSmoke,
           .first = 2,
           .last = 2,
           .tf = {.x = c.bodyAt.x, .y = c.bodyAt.y - 10}});
  int d = 3;
  for (const FrogPlace& f : c.frogs)
    s.place({.depth = d++,
             .name = f.name,
             .symbol = f.alt ? kFrogAlt : kFrog,
             .first = 2,
             .last = 2,
             .tf = {.x = f.x, .y = f.y, .xscale = f.scale, .yscale = f.scale},
             .handlers = drift(f.xVar, f.yVar)});
  if (c.wrecked) s.script(2, c.wrecked);
  return s;
}

}  // namespace enemies
