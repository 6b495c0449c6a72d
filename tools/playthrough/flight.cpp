#include "tools/playthrough/flight.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/names.h"
#include "game/timeline.h"
#include "player/hero.h"
#include "runtime/keycodes.h"

namespace play {

namespace {

using rt::Rect;

constexpr int kFlight = game::kFlight;
constexpr const char* kPilot = game::inst::kPilot.name;
constexpr const char* kRam = game::inst::kFrontWeapon.name;
constexpr const char* kShipBody = game::inst::kShipBody.name;

// The battery's guns beam on a fixed loop of their own frames; a beam once
// seen is expected back at the same place on its gun.
struct GunLoop {
  const char* gun;
  int period, first, last;  // the beam shows on frames first..last
};
constexpr GunLoop kGunLoops[] = {
    {"laser", 32, 10, 18},  {"laser2", 45, 2, 10},   {"laser3", 32, 10, 18}, {"laser4", 45, 2, 10},
    {"laser5", 52, 16, 24}, {"laser6", 32, 10, 18},  {"laser7", 45, 2, 10},  {"laser8", 45, 2, 10},
    {"laser9", 32, 10, 18}, {"laser10", 32, 10, 18},
};
std::string gunHolder(const GunLoop& g) { return std::string("las.lase.") + g.gun; }

// The four ways the arrows steer, and holding still.
struct Move {
  int key;
  double dx, dy;
};
constexpr Move kMoves[] = {
    {0, 0, 0}, {rt::key::kRight, 1, 0}, {rt::key::kLeft, -1, 0}, {rt::key::kUp, 0, -1}, {rt::key::kDown, 0, 1}};

class Flight {
 public:
  Flight(Pilot& p, bool verbose) : p_(p), verbose_(verbose) {
    for (game::Inst h : hero::pilotHazards()) hazards_.push_back(h.name);
  }

  void tick() {
    see();
    rt::Ref ship = p_.at(game::inst::kShip);
    if (!ship || p_.of(game::var::kWreckFollows)) {
      p_.hold({});
      return;
    }
    speed_ = std::max(1.0, game::clipVar::kStep.of(ship));
    pilot_ = p_.box(kPilot);
    ram_ = p_.box(kRam);
    ship_ = p_.box(kShipBody);
    ang_ = game::clipVar::kAngle.of(p_.root().find(kShipBody));
    if (pilot_.empty) {
      p_.hold({});
      return;
    }
    auto [gx, gy] = goal();
    const Move* best = &kMoves[0];
    double bestScore = -1e18;
    for (const Move& m : kMoves) {
      int d = danger(m), b = blocked(m);
      Rect end = moved(pilot_, m.dx * speed_ * 6, m.dy * speed_ * 6);
      double dist = std::hypot(cx(end) - gx, cy(end) - gy);
      // A pusher soon is worth a detour; a hurt soon is worth anything.
      double score = d * 1000.0 - dist - (b < 1000 ? (17 - b) * 3.0 : 0);
      if (score > bestScore) best = &m, bestScore = score;
    }
    if (verbose_ && p_.frames() % 150 == 0)
      std::cerr << "@" << p_.frames() << " ship pilot " << cx(pilot_) << "," << cy(pilot_) << " goal " << gx << ","
                << gy << " key " << best->key << " life " << p_.frameOf(game::inst::kLifeBar) << "\n";
    if (best->key)
      p_.hold({best->key});
    else
      p_.hold({});
  }

 private:
  void see() {
    if (verbose_ && p_.frameOf(game::inst::kHurt) == 2) {
      Rect pilot = p_.box(kPilot);
      std::cerr << "@" << p_.frames() << " pilot hurt at " << cx(pilot) << "," << cy(pilot) << " by";
      for (auto& [path, box] : now_)
        if (overlap(grown(box, 12), pilot)) std::cerr << " " << path;
      std::cerr << "\n";
    }
    before_.swap(now_);
    now_.clear();
    for (auto& h : hazards_) now_[h] = p_.box(h);
    for (const GunLoop& g : kGunLoops) {
      Rect holder = p_.box(gunHolder(g)), beam = now_[gunHolder(g) + ".gun"];
      prevHolders_[g.gun] = holders_[g.gun];
      holders_[g.gun] = holder;
      if (!beam.empty && !holder.empty) beams_[g.gun] = moved(beam, -holder.xmin, 0);
    }
    // The maze: its pillars (drawings) and the pushers along their faces.
    prevMaze_ = mazeAt_;
    mazeAt_ = p_.box("enemy2.maxs");
    pillars_.clear();
    pushers_.clear();
    rt::Ref strip = p_.root().find("enemy2.maxs");
    if (strip && p_.frameOf(game::inst::kMaze) > 1)
      for (auto& [key, child] : strip.raw()->children) {
        Rect b = rt::Ref(child).bounds(p_.root());
        if (b.empty || b.xmax < -60 || b.xmin > 760) continue;
        (child->isMovie() ? pushers_ : pillars_).push_back(b);
      }
  }
  double mazeStep() const {
    if (mazeAt_.empty || prevMaze_.empty) return 0;
    return mazeAt_.xmin - prevMaze_.xmin;
  }
  std::pair<double, double> velocity(const std::string& path) const {
    auto a = now_.find(path), b = before_.find(path);
    if (a == now_.end() || b == before_.end() || a->second.empty || b->second.empty) return {0, 0};
    return {cx(a->second) - cx(b->second), cy(a->second) - cy(b->second)};
  }

  // Where the pilot should be: a safe middle, the health when hurt, and in
  // front of the next frog, level with it, so that the ram meets it first.
  std::pair<double, double> goal() const {
    double gx = 110, gy = 240;
    // The pick-ups as they come: the ship's speed, and the health when hurt.
    for (const char* pick : {"las.pavo.pavo2", "las.pavofan.pavo2"}) {
      Rect b = p_.box(pick);
      bool wanted = std::string(pick).find("pavofan") == std::string::npos || p_.frameOf(game::inst::kLifeBar) >= 2;
      if (wanted && !b.empty && p_.frameOf(pick) == 1 && b.xmin < 500 && b.xmax > cx(pilot_) - 20)
        return {std::max(gx, cx(b) - 40), cy(b)};
    }
    if (auto gap = mazeGap()) gy = *gap;
    if (!ram_.empty) {
      double nearest = 1e9;
      for (int i = 2; i <= 12; ++i) {
        std::string path = "mm.s" + std::to_string(i) + ".sx";
        auto it = now_.find(path);
        if (it == now_.end() || it->second.empty) continue;
        Rect f = it->second;
        if (f.xmax < ram_.xmin - 5 || f.xmin > 700) continue;
        double ahead = f.xmin - ram_.xmax;
        if (ahead < nearest) {
          nearest = ahead;
          double t = std::max(0.0, ahead / 5);
          // The ram's middle level with the frog when they meet.
          gy = cy(f) + bobShift(i, t) + (cy(pilot_) - cy(ram_));
        }
      }
    }
    return {gx, gy};
  }

  // The middle of the way through the maze's next gate, for the pilot: the
  // opening between the pillars standing across the ship's way that is
  // nearest to where the ship is and tall enough for it.
  std::optional<double> mazeGap() const {
    const Rect* next = nullptr;
    for (const Rect& b : pillars_)
      if (b.xmax > ship_.xmin - 10 && (!next || b.xmin < next->xmin)) next = &b;
    if (!next) return std::nullopt;
    std::vector<std::pair<double, double>> shut;
    for (const Rect& b : pillars_)
      if (b.xmin < next->xmax + 20 && b.xmax > next->xmin - 20) shut.push_back({b.ymin - 22, b.ymax + 22});
    std::sort(shut.begin(), shut.end());
    double need = ship_.ymax - ship_.ymin + 34, from = 30, best = 1e9, bestY = cy(ship_);
    auto open = [&](double a, double b) {
      if (b - a < need) return;
      double y = std::clamp(cy(ship_), a + need / 2, b - need / 2);
      if (std::abs(y - cy(ship_)) < best) best = std::abs(y - cy(ship_)), bestY = y;
    };
    for (auto [a, b] : shut) {
      open(from, a);
      from = std::max(from, b);
    }
    open(from, 446);
    return bestY + (cy(pilot_) - cy(ship_));
  }

  // How far a bobbing frog of the formation will have moved in t frames:
  // it keeps its rest height in `sy` and swings by a cosine of `ang`.
  double bobShift(int frog, double t) const {
    rt::Ref f = p_.root().find("mm.s" + std::to_string(frog));
    if (!f || !game::clipVar::kBobOrigin.has(f)) return 0;
    double ang = game::clipVar::kAngle.of(f), off = f.y() - game::clipVar::kBobOrigin.of(f);
    if (std::abs(std::cos(ang)) < 0.2) return 0;
    double amp = off / std::cos(ang);
    return amp * (std::cos(ang + 0.092 * t) - std::cos(ang));
  }

  // Frames until something touches the pilot if he holds `m`.
  // Frames until the ship runs into a maze pusher if he holds `m`.
  int blocked(const Move& m) const {
    constexpr int kHorizon = 16;
    double step = mazeStep();
    for (int k = 1; k <= kHorizon; ++k) {
      Rect ship = moved(ship_, m.dx * speed_ * k, m.dy * speed_ * k);
      for (const Rect& b : pushers_)
        if (overlap(ship, moved(b, step * k, 0))) return k;
    }
    return 1000;
  }

  int danger(const Move& m) const {
    constexpr int kHorizon = 16;
    std::set<std::string> broken;  // frogs the ram will have met first
    for (int k = 1; k <= kHorizon; ++k) {
      double dx = m.dx * speed_ * k, dy = m.dy * speed_ * k;
      // The edges push the ship back in.
      if (ship_.xmin + dx < -40 || ship_.xmax + dx > 550 || ship_.ymin + dy < 30 || ship_.ymax + dy > 446) return k;
      double bob = 15 * (std::cos(ang_ + 0.092 * k) - std::cos(ang_));
      Rect me = grown(moved(pilot_, dx, dy + bob), 4);
      Rect ram = moved(ram_, dx, dy + bob);
      for (const GunLoop& g : kGunLoops) {
        auto seen = beams_.find(g.gun);
        Rect holder = holders_.at(g.gun), prev = prevHolders_.at(g.gun);
        int f = p_.frameOf(gunHolder(g) + ".gun");
        if (seen == beams_.end() || holder.empty || f == 0) continue;
        int ahead = (f - 1 + k) % g.period + 1;
        if (ahead < g.first || ahead > g.last + 1) continue;
        double vx = prev.empty ? 0 : holder.xmin - prev.xmin;
        if (overlap(me, moved(seen->second, holder.xmin + vx * k, 0))) return k;
      }
      for (auto& [path, box] : now_) {
        if (box.empty || path.find(".gun") != std::string::npos) continue;
        auto [vx, vy] = velocity(path);
        Rect h = moved(box, vx * k, vy * k);
        // A frog the ram reaches first is broken, not felt.
        if (broken.count(path)) continue;
        if (path.rfind("mm.", 0) == 0 && overlap(ram, h) && !overlap(me, h)) {
          broken.insert(path);
          continue;
        }
        if (overlap(me, h)) return k;
      }
    }
    return 1000;
  }

  Pilot& p_;
  bool verbose_;
  std::vector<std::string> hazards_;
  std::map<std::string, Rect> now_, before_;
  Rect pilot_, ram_, ship_, mazeAt_, prevMaze_;
  std::vector<Rect> pillars_, pushers_;
  std::map<std::string, Rect> beams_;                  // each gun's beam, left edge from its holder's
  std::map<std::string, Rect> holders_, prevHolders_;  // the guns' turrets, now and a frame ago
  double speed_ = 4, ang_ = 0;
};

}  // namespace

bool playFlight(Pilot& pilot, long limit, bool verbose, Pilot::Mark& kept) {
  Flight flight(pilot, verbose);
  bool minesBehind = false;
  for (long i = 0; i < limit; ++i) {
    if (pilot.screen() != kFlight) return true;
    // The mine field's clip has emptied: that part of the course is flown.
    if (!minesBehind && pilot.frameOf(game::inst::kMineField) >= 481) {
      minesBehind = true;
      pilot.hold({});
      kept = pilot.mark();
      if (verbose) std::cerr << "@" << pilot.frames() << " mine field behind\n";
    }
    flight.tick();
    pilot.step();
  }
  pilot.hold({});
  return pilot.screen() != kFlight;
}

}  // namespace play
