#include "tools/playthrough/flight.h"

#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "runtime/keycodes.h"

namespace play {

namespace {

using rt::Rect;

constexpr int kFlight = 15;
constexpr const char* kPilot = "spaceship.mooo.circle";
constexpr const char* kRam = "spaceship.mooo.qeldaron";
constexpr const char* kShipBody = "spaceship.mooo";

bool overlap(const Rect& a, const Rect& b) {
  return !a.empty && !b.empty && a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}
Rect moved(Rect r, double dx, double dy) {
  if (r.empty) return r;
  return Rect::of(r.xmin + dx, r.xmax + dx, r.ymin + dy, r.ymax + dy);
}
Rect grown(Rect r, double m) {
  if (r.empty) return r;
  return Rect::of(r.xmin - m, r.xmax + m, r.ymin - m, r.ymax + m);
}
double cx(const Rect& r) { return (r.xmin + r.xmax) / 2; }
double cy(const Rect& r) { return (r.ymin + r.ymax) / 2; }

// What hurts the pilot, as his detector's list names it.
std::vector<std::string> hazards() {
  std::vector<std::string> out;
  for (int i = 1; i <= 13; ++i) out.push_back("mins.min2.m" + std::to_string(i));
  for (int i = 2; i <= 12; ++i) out.push_back("mm.s" + std::to_string(i) + ".sx");
  out.push_back("las.lase.laser.gun");
  for (int i = 2; i <= 10; ++i) out.push_back("las.lase.laser" + std::to_string(i) + ".gun");
  out.push_back("teg.tegh.tegh2");
  return out;
}

// The four ways the arrows steer, and holding still.
struct Move {
  int key;
  double dx, dy;
};
constexpr Move kMoves[] = {
    {0, 0, 0}, {rt::key::kRight, 1, 0}, {rt::key::kLeft, -1, 0}, {rt::key::kUp, 0, -1}, {rt::key::kDown, 0, 1}};

class Flight {
 public:
  Flight(Pilot& p, bool verbose) : p_(p), verbose_(verbose), hazards_(hazards()) {}

  void tick() {
    see();
    rt::Ref ship = p_.root().find("spaceship");
    if (!ship || p_.num("sosana") == 1) {
      p_.hold({});
      return;
    }
    speed_ = std::max(1.0, ship.num("speed"));
    pilot_ = p_.box(kPilot);
    ram_ = p_.box(kRam);
    ship_ = p_.box(kShipBody);
    ang_ = p_.root().find(kShipBody).num("ang");
    if (pilot_.empty) {
      p_.hold({});
      return;
    }
    auto [gx, gy] = goal();
    const Move* best = &kMoves[0];
    double bestScore = -1e18;
    for (const Move& m : kMoves) {
      int d = danger(m);
      Rect end = moved(pilot_, m.dx * speed_ * 6, m.dy * speed_ * 6);
      double dist = std::hypot(cx(end) - gx, cy(end) - gy);
      double score = d * 1000.0 - dist;
      if (score > bestScore) best = &m, bestScore = score;
    }
    if (verbose_ && p_.frames() % 150 == 0)
      std::cerr << "@" << p_.frames() << " ship pilot " << cx(pilot_) << "," << cy(pilot_) << " goal " << gx << ","
                << gy << " key " << best->key << " life " << p_.frameOf("men.sosmar") << "\n";
    if (best->key)
      p_.hold({best->key});
    else
      p_.hold({});
  }

 private:
  void see() {
    before_.swap(now_);
    now_.clear();
    for (auto& h : hazards_) now_[h] = p_.box(h);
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
    if (p_.frameOf("men.sosmar") >= 2)
      for (const char* pick : {"las.pavofan", "las.pavofan2", "pavofan"}) {
        Rect b = p_.box(std::string(pick) + ".pavo2");
        if (!b.empty && p_.frameOf(std::string(pick) + ".pavo2") == 1 && b.xmin < 540) return {cx(b), cy(b)};
      }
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

  // How far a bobbing frog of the formation will have moved in t frames:
  // it keeps its rest height in `sy` and swings by a cosine of `ang`.
  double bobShift(int frog, double t) const {
    rt::Ref f = p_.root().find("mm.s" + std::to_string(frog));
    if (!f || !f.has("sy")) return 0;
    double ang = f.num("ang"), off = f.y() - f.num("sy");
    if (std::abs(std::cos(ang)) < 0.2) return 0;
    double amp = off / std::cos(ang);
    return amp * (std::cos(ang + 0.092 * t) - std::cos(ang));
  }

  // Frames until something touches the pilot if he holds `m`.
  int danger(const Move& m) const {
    constexpr int kHorizon = 16;
    for (int k = 1; k <= kHorizon; ++k) {
      double dx = m.dx * speed_ * k, dy = m.dy * speed_ * k;
      // The edges push the ship back in.
      if (ship_.xmin + dx < -40 || ship_.xmax + dx > 550 || ship_.ymin + dy < 30 || ship_.ymax + dy > 446) return k;
      double bob = 15 * (std::cos(ang_ + 0.092 * k) - std::cos(ang_));
      Rect me = grown(moved(pilot_, dx, dy + bob), 4);
      Rect ram = moved(ram_, dx, dy + bob);
      for (auto& [path, box] : now_) {
        if (box.empty) continue;
        auto [vx, vy] = velocity(path);
        Rect h = moved(box, vx * k, vy * k);
        // A frog the ram reaches first is broken, not felt.
        if (path.rfind("mm.", 0) == 0 && overlap(ram, h) && !overlap(me, h)) continue;
        if (overlap(me, h)) return k;
      }
    }
    return 1000;
  }

  Pilot& p_;
  bool verbose_;
  std::vector<std::string> hazards_;
  std::map<std::string, Rect> now_, before_;
  Rect pilot_, ram_, ship_;
  double speed_ = 4, ang_ = 0;
};

}  // namespace

bool playFlight(Pilot& pilot, long limit, bool verbose, Pilot::Mark& kept) {
  Flight flight(pilot, verbose);
  bool minesBehind = false;
  for (long i = 0; i < limit; ++i) {
    if (pilot.screen() != kFlight) return true;
    // The mine field's clip has emptied: that part of the course is flown.
    if (!minesBehind && pilot.frameOf("mins") >= 481) {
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
