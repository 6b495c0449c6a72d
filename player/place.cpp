// Puts the hero, his blocks, pushers, gun template and hold clip on every
// stage frame of the main timeline, from the tables in stages/.
#include <algorithm>
#include <cmath>
#include <map>

#include "game/game.h"
#include "player/parts.h"
#include "runtime/player.h"

namespace hero {

namespace {

// The box of each block drawing around its registration point; the SVGs
// carry the same viewBox (a test checks the placed boxes).
struct ArtBox {
  const char* symbol;
  double x0, x1, y0, y1;
};

ArtBox artBox(BlockArt a) {
  switch (a) {
    case BlockArt::Ground: return {"hero.block.ground", -443.3, 443.3, -4.7, 44.6};
    case BlockArt::Ledge: return {"hero.block.ledge", 0, 260.6, 0, 42.6};
    case BlockArt::Thin: return {"hero.block.thin", 0, 125.5, 0, 15.6};
    case BlockArt::ThinGhost: return {"hero.block.thinGhost", 0, 125.5, 0, 15.6};
    case BlockArt::Spring: return {"hero.block.spring", 0, 202, 0, 75};
  }
  return {"hero.block.ground", 0, 1, 0, 1};
}

// A transform that maps a drawing box onto a stage box.
rt::Transform fit(double ax0, double ax1, double ay0, double ay1, double x0, double x1, double y0, double y1) {
  rt::Transform t;
  double sx = (x1 - x0) / (ax1 - ax0), sy = (y1 - y0) / (ay1 - ay0);
  t.xscale = 100 * sx;
  t.yscale = 100 * sy;
  t.x = x0 - sx * ax0;
  t.y = y0 - sy * ay0;
  return t;
}

// Per-frame depth counters within each band.
struct Bands {
  std::map<int, int> used;
  int next(int frame, int base) { return base + used[frame * 1000 + base]++; }
};

}  // namespace

void placeStages(rt::Library& lib) {
  rt::Symbol& root = game::root(lib);
  Bands bands;
  std::vector<rt::Placement> out;
  auto put = [&](rt::Placement p) { out.push_back(std::move(p)); };

  for (const SceneryRow& s : sceneryRows()) {
    std::string sym = "hero.scenery." + s.art.substr(s.art.find('/') + 1);
    if (!lib.find(sym)) lib.drawing(sym, s.art);
    rt::Transform t;
    t.x = s.x;
    t.y = s.y;
    t.xscale = s.xscale;
    t.yscale = s.yscale;
    put(Put(bands.next(s.frame, depth::kScenery), sym, s.frame, s.frame).tf(t));
  }

  for (const BlockRow& b : blockRows()) {
    ArtBox a = artBox(b.art);
    rt::Transform t = fit(a.x0, a.x1, a.y0, a.y1, b.x0, b.x1, b.y0, b.y1);
    rt::Handlers h;
    h.load = [](rt::Ref self) { self.set("activated", false); };
    h.enterFrame = [](rt::Ref self) { blockRules(self); };
    int d = b.beforeHero ? bands.next(b.frame, depth::kEarlyBlocks) : bands.next(b.frame, depth::kBlocks);
    put(Put(d, a.symbol, b.frame, b.frame).name(b.name).tf(t).on(h));
    if (b.art == BlockArt::ThinGhost) {
      // Its picture goes below the hero; the block itself sits above him.
      put(Put(bands.next(b.frame, depth::kPlatformArt), "hero.art.thin", b.frame, b.frame).tf(t));
    }
  }

  for (const PusherRow& p : pusherRows()) {
    rt::Transform t = fit(0, 48, 0, 120, p.x0, p.x1, p.y0, p.y1);
    rt::Handlers h;
    double push = p.push;
    h.enterFrame = [push](rt::Ref self) { pusherRule(self, push); };
    put(Put(bands.next(p.frame, depth::kPushers), p.barrier ? "hero.barrier" : "hero.pusher", p.frame, p.frame).name(p.name).tf(t).on(h));
  }

  for (const HeroStart& s : heroStarts()) {
    const int f = s.frame;
    rt::Transform bullet;
    bullet.x = 569.5;
    bullet.y = 486.6;
    bullet.xscale = 64.1;
    bullet.yscale = 254.7;
    put(Put(depth::kBulletTemplate, kBullet, f, f).name("laser").tf(bullet).on(bulletHandlers(s.fixedBulletSpeed)));
    put(Put(depth::kFireKey, "hero.fireKey", f, f).tf(at(275, 560)).on(fireKeyHandlers()));
    put(Put(depth::kHold, kHold, f, f).name("akh").tf(at(-1400, -1200)));
    rt::Transform t;
    t.x = s.x;
    t.y = s.y;
    t.xscale = kScaleX;
    t.yscale = kScaleY;
    put(Put(depth::kHero, kHero, f, f).name("circle").tf(t).on(heroHandlers(s)));
  }

  // A frame creates its clips in increasing depth; keep the registration
  // order the same so the per-frame order holds either way.
  std::stable_sort(out.begin(), out.end(), [](const rt::Placement& a, const rt::Placement& b) { return a.depth < b.depth; });
  for (auto& p : out) root.place(std::move(p));
}

}  // namespace hero
