#include "tools/playthrough/foot.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "game/kind.h"
#include "game/names.h"
#include "game/timeline.h"
#include "player/hero.h"
#include "runtime/keycodes.h"

namespace play {

namespace {

using rt::Rect;
namespace hv = game::heroVar;
namespace in = game::inst;

// What a bullet can strike to win the stage, as the bullet's hit list names it.
constexpr const char* kWeakSpots[] = {in::kSpotS.name, in::kSpotB.name, in::kSpotBQ.name,
                                      in::kSpotA.name, in::kSpotZ.name, in::kSpotK.name};
constexpr const char* kCarriers[] = {in::kCarrierS.name, in::kCarrierB.name, in::kCarrierBQ.name,
                                     in::kCarrierA.name, in::kCarrierZ.name, in::kCarrierK.name};
constexpr const char* kFrogs[] = {in::kFrogS.name,          in::kFrogB.name,          in::kFrogBQ.name,
                                  in::kFrog3.name,          in::kFrog4.name,          in::kFrogZ.name,
                                  in::kFrogK.name,          in::kFrogHolders[0].name, in::kFrogHolders[1].name,
                                  in::kFrogHolders[2].name, in::kFrogHolders[3].name, in::kFrogHolders[4].name,
                                  in::kFrogHolders[5].name, in::kFrogHolders[6].name, in::kFrogHolders[7].name};
constexpr const char* kBossSpot = in::kBossSpot.name;
constexpr const char* kAwakeChaser = in::kAwakeChaser.name;
constexpr const char* kSleepingChaser = in::kSleepingChaser.name;
constexpr const char* kSpinningSpot = in::kSpotA.name;

// Hazards that come and go on a fixed cycle of their own frames: while
// empty, they are expected back where they were last seen.
struct Cycle {
  const char* path;
  int period, first, last;  // shown on frames first..last
};
constexpr Cycle kCycles[] = {{"spol", 86, 1, 22}, {"spol2", 97, 38, 59}};

int sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

enum class Pose { Stand, Walk, Jump };
// The hero's boxes around his registration point, facing right, in whole
// pixels.
Rect heroBox(double x, double y, int facing, Pose pose) {
  const hero::PoseBox& b = pose == Pose::Walk ? hero::kWalkBox : pose == Pose::Jump ? hero::kJumpBox : hero::kStandBox;
  double x0 = std::round(b.x0), x1 = std::round(b.x1), y0 = std::round(b.y0), y1 = std::round(b.y1);
  if (facing < 0) std::swap(x0, x1), x0 = -x0, x1 = -x1;
  return Rect::of(x + x0, x + x1, y + y0, y + y1);
}
// The part of him that can be hurt, in any pose and either way he faces.
Rect detector(double x, double y) { return Rect::of(x - 14.5, x + 14.5, y - 27, y + 35); }

// He stands this far above the top of the block under him.
constexpr double kStandAbove = 42;

struct Intent {
  int walk = 0;
  bool jump = false;
  bool fire = false;
};

class Foot {
 public:
  Foot(Pilot& p, const FootStage& st, bool verbose) : p_(p), st_(st), verbose_(verbose) {
    // The boss's beam hangs from its middle to the ground: known before the
    // first one is seen.
    seen_[game::inst::kBossBeam.name] = Rect::of(-17, 17, 158, 412);
  }

  void tick() {
    rt::Ref hero = p_.at(game::inst::kHero);
    see();
    if (!hero || p_.of(game::var::kHeroHeld)) {
      p_.hold({});
      return;
    }
    hx_ = hero.x();
    hy_ = hero.y();
    standing_ = hv::kJump.value(hero).isUndefined();
    speed_ = std::max(1.0, hv::kSpeed.of(hero));
    jumpHeight_ = hv::kJumpHeight.of(hero);
    if (jumpHeight_ < 1) jumpHeight_ = ::hero::kJumpHeight;
    facing_ = game::prop::kXScale.of(hero) < 0 ? -1 : 1;
    jumpSpeed_ = hv::kJump.of(hero);
    if (standing_) jumpDir_ = 0;
    // A snap in the standing pose leaves him bobbing a pixel or two above
    // the block: he can fire, though not jump, until he walks.
    bobbing_ = !standing_ && hero.currentFrame() == 1 && std::abs(jumpSpeed_) <= 2;

    Intent want = decide();
    Intent act = dodge(want);
    if (verbose_ && p_.frames() % 30 == 0)
      std::cerr << "@" << p_.frames() << " hero " << hx_ << "," << hy_ << (standing_ ? " standing" : " in the air")
                << " left " << p_.of(game::var::kEnemiesLeft) << " ammo " << p_.of(game::var::kAmmo) << " life "
                << p_.frameOf(game::inst::kLifeBar) << " target " << (target_.empty() ? "-" : target_) << " walk "
                << act.walk << (act.fire ? " fire" : "") << (act.jump ? " jump" : "") << "\n";
    apply(act, hero);
  }

 private:
  // --- eyes -----------------------------------------------------------------
  void see() {
    if (verbose_ && p_.frameOf(game::inst::kHurt) == 2) {
      rt::Ref hero = p_.at(game::inst::kHero);
      std::cerr << "@" << p_.frames() << " hurt at " << hero.x() << "," << hero.y() << " by";
      for (game::Inst hazard : hero::footHazards())
        if (overlap(grown(now(hazard.name), 20), detector(hero.x(), hero.y()))) std::cerr << " " << hazard.name;
      std::cerr << "\n";
    }
    before_.swap(now_);
    now_.clear();
    auto look = [&](const char* path) { now_[path] = p_.box(path); };
    for (const char* path : kWeakSpots) look(path);
    for (const char* path : kFrogs) look(path);
    look(kBossSpot);
    for (game::Inst hazard : hero::footHazards()) look(hazard.name);
    // The `a` body spins up to 70 degrees a frame, its hurt zone swinging
    // round with it: the whole body's box stands for the zone.
    if (!now_[in::kBladesA.name].empty) now_[in::kBladesA.name] = grown(p_.box(in::kBodyA.name), 4);
    for (const char* path : kCarriers) look(path);
    look(kAwakeChaser);
    for (const Cycle& c : kCycles)
      if (!now(c.path).empty) seen_[c.path] = now(c.path);
    // The boss's beam, once seen, where it hangs from the boss.
    rt::Ref boss = p_.at(game::inst::kBoss);
    if (boss && !now(game::inst::kBossBeam.name).empty)
      seen_[game::inst::kBossBeam.name] = moved(now(game::inst::kBossBeam.name), -boss.x(), 0);
  }
  Rect now(const std::string& path) const {
    auto it = now_.find(path);
    return it == now_.end() ? Rect{} : it->second;
  }
  bool seenBefore(const std::string& path) const {
    auto it = before_.find(path);
    return it != before_.end() && !it->second.empty;
  }
  // Pixels a frame, from the last two looks.
  std::pair<double, double> velocity(const std::string& path) const {
    Rect a = now(path);
    auto it = before_.find(path);
    if (a.empty || it == before_.end() || it->second.empty) return {0, 0};
    return {cx(a) - cx(it->second), cy(a) - cy(it->second)};
  }

  const Support& under() const {
    const Support* best = &st_.supports.front();
    double bestGap = 1e9;
    for (const Support& s : st_.supports) {
      if (hx_ < s.x0 - 40 || hx_ > s.x1 + 40) continue;
      double gap = std::abs(s.top - kStandAbove - hy_);
      if (s.top - kStandAbove + 6 >= hy_ && gap < bestGap) best = &s, bestGap = gap;
    }
    return *best;
  }

  // --- what to do -------------------------------------------------------------
  // Stage 5's turret fires across all but the right edge of the stage
  // whenever its line crosses him: while it is low enough for that, or will
  // be before he could run there, he keeps to that edge.
  bool beamSeason() const {
    rt::Ref turret = p_.at(game::inst::kBeamTurret);
    if (!turret) return false;
    if (turret.currentFrame() == 2) return true;
    double y = turret.y(), vy = p_.of(game::var::kTurretDown) - p_.of(game::var::kTurretUp);
    constexpr double kLow = 262, kHigh = 420;
    if (y >= kLow && y <= kHigh) return true;
    double until = vy > 0 ? (kLow - y) / vy : (y + kLow) / 2.5;
    double run = std::max(0.0, kBeamSafeX - hx_) / speed_;
    return until < run + 15;
  }
  static constexpr double kBeamSafeX = 516;

  // The final stage's boss sweeps the whole ground from the left on its low
  // pass: only the higher jump, taken towards it at the right moment and
  // steered against its way, clears it; no other jump may spend that moment.
  std::optional<Intent> lowPass() {
    rt::Ref boss = p_.at(game::inst::kBoss);
    if (boss && boss.currentFrame() == 1 && boss.y() > 300 && game::bossVar::kRight.of(boss) > 0) {
      Rect body = p_.box("enem.hele1.zarbe");
      double gap = hx_ - 14.5 - body.xmax;
      if (!body.empty && gap > -20) {
        holdJump_ = true;
        Intent in;
        // Room to his left for the leap: away from the left edge first.
        if (standing_ && hx_ < 170 && gap > 105) {
          in.walk = 1;
          return in;
        }
        if (standing_ && gap <= 105) {
          holdJump_ = false;
          leaping_ = true;
          return jump(-1);
        }
        if (leaping_) in.walk = -1;
        return in;
      }
    }
    if (standing_) leaping_ = false;
    // Nearing the left end of its high pass, the boss turns into the low one.
    if (boss && boss.currentFrame() == 1 && boss.y() < 300 && game::bossVar::kLeft.of(boss) > 0 && boss.x() < 120)
      minX_ = 170;
    if (leaping_) {
      Intent in;
      in.walk = -1;
      return in;
    }
    return std::nullopt;
  }

  // Stage 5's turret: out to the right edge for its beam, over its glow.
  std::optional<Intent> turretWatch() {
    if (!beamSeason()) return std::nullopt;
    minX_ = kBeamSafeX - 2;
    // The charge glows at the turret for four frames before the beam:
    // when the turret is low, he jumps over the glow, keeping his jump for it.
    bool low = turretY_ + 16 > hy_ - 40;
    holdJump_ = low && charge_ >= 1 && charge_ < 19;
    if (low && charge_ == 19 && hx_ >= minX_) return jump(0);
    if (hx_ >= minX_) return std::nullopt;
    Intent in;
    in.walk = 1;
    if (!standing_ && !bobbing_) in.walk = jumpDir_ ? jumpDir_ : 1;
    return in;
  }

  Intent decide() {
    rt::Ref turret = p_.at(game::inst::kBeamTurret);
    charge_ = turret && turret.currentFrame() == 2 ? p_.frameOf("ena.farema") : 0;
    turretY_ = turret ? turret.y() : 0;
    minX_ = -1e9;
    holdJump_ = false;
    if (auto in = lowPass()) return *in;
    if (auto in = turretWatch()) return *in;
    // Errands first: what makes the rest possible or safer.
    for (const Errand& e : st_.errands) {
      if (p_.frameOf(e.path) != 1) continue;
      bool due = e.when == Errand::Always || (e.when == Errand::Hurt && p_.frameOf(game::inst::kLifeBar) >= 2) ||
                 (e.when == Errand::LowAmmo && p_.of(game::var::kAmmo) < 6);
      if (due) return reach(p_.box(e.path));
    }
    // The count is set to 3 once the key shows: hunting ends with the key.
    // The final stage has no count of its own: the boss's end shows the key.
    // Stage 6's rocket, once open, stays open in the count's place.
    bool finalStage = st_.frame == game::kStage7,
         rocketOpen = st_.frame == game::kStage6 && p_.of(game::var::kRocketOpen);
    if ((p_.of(game::var::kEnemiesLeft) > 0 || finalStage) && p_.frameOf(game::inst::kClearBanner) <= 1 &&
        p_.frameOf(game::inst::kPortal) <= 1 && !rocketOpen)
      return hunt();
    if (p_.frameOf(game::inst::kClearBanner) == 2) return reach(p_.box(game::inst::kExitKey));
    Rect zone = p_.box(game::inst::kPortalZone);
    if (!zone.empty) return reach(zone);
    if (rocketOpen && p_.frameOf(game::inst::kRocket) == 1) return reach(p_.box(game::inst::kRocket));
    return {};
  }

  // The ground he can walk on from here, between the edge pushers and the
  // solid blocks.
  std::pair<double, double> walkable(const Support& s) const {
    double lo = std::max({s.x0, st_.leftWall + 36, minX_}), hi = std::min(s.x1, st_.rightWall - 56);
    if (&s == &st_.supports.front()) {
      for (const Support& b : st_.supports)
        if (b.solid) {
          if (hx_ < b.x0)
            hi = std::min(hi, b.x0 - 56);
          else
            lo = std::max(lo, b.x1 + 37);
        }
      if (!p_.of(game::var::kArmor))
        for (auto [x0, x1] : st_.keepOut) {
          if (hx_ <= x0)
            hi = std::min(hi, x0);
          else if (hx_ >= x1)
            lo = std::max(lo, x1);
        }
    }
    return {lo, hi};
  }

  // Shoot what is left: the nearest target he can line up with in time.
  Intent hunt() {
    double bulletSpeed = st_.bulletSpeed > 0 ? st_.bulletSpeed : std::max(1.0, p_.of(game::var::kBulletSpeed));
    bool canFire = p_.of(game::var::kFireAllowed) && p_.of(game::var::kAmmo) >= (emptyKills() ? 2 : 1);
    rt::Ref gun = p_.at(game::inst::kGun);
    int latency = standing_ && gun ? 1 : 2;
    auto [lo, hi] = walkable(under());
    struct Aim {
      double x = 0, tol = 0, cost = 1e18;
      std::string path;
    } best;
    auto consider = [&](const std::string& path, double bias) {
      Rect b = now(path);
      if (b.empty || !seenBefore(path)) return;
      if (path == kSpinningSpot && p_.of(game::var::kSpinning) != 0) return;
      auto [vx, vy] = velocity(path);
      double x = cx(b), y = cy(b);
      double walkFrames = std::abs(x - hx_) / speed_;
      double px = x, py = y;
      for (int it = 0; it < 3; ++it) {
        double flight = std::max(1.0, (hy_ - 30 - py) / bulletSpeed);
        double t = latency + walkFrames + flight;
        auto [ox, oy] = orbitShift(path, t);
        px = orbiting(path) ? x + ox : x + vx * t;
        py = orbiting(path) ? y + oy : y + vy * t;
        walkFrames = std::abs(px - hx_) / speed_;
      }
      if (py > hy_ - 45 || px < lo || px > hi) return;
      if (blocked(px, py)) return;
      double cost = walkFrames + bias;
      if (cost < best.cost) best = {px, std::max(3.0, (b.xmax - b.xmin) / 2 - 4), cost, path};
    };
    consider(kAwakeChaser, -30);
    for (const char* path : kFrogs) consider(path, 0);
    for (const char* path : kWeakSpots) consider(path, 10);
    consider(kBossSpot, -10);
    Intent in;
    if (best.path.empty()) {
      // Nothing to line up with now: wait under the nearest carrier.
      double tx = hx_, d = 1e9;
      for (const char* c : kCarriers) {
        Rect b = now(c);
        if (!b.empty && p_.frameOf(c) == 1 && std::abs(cx(b) - hx_) < d) d = std::abs(cx(b) - hx_), tx = cx(b);
      }
      tx = std::clamp(tx, lo, hi);
      if (std::abs(tx - hx_) > 30) in.walk = sign(tx - hx_);
      return in;
    }
    target_ = best.path;
    if (std::abs(best.x - hx_) <= best.tol) {
      in.fire = canFire && (standing_ || bobbing_) && p_.of(game::var::kArmed);
      if (verbose_ && in.fire) {
        Rect b = now(best.path);
        auto [vx, vy] = velocity(best.path);
        std::cerr << "@" << p_.frames() << " fire at " << best.path << " from " << hx_ << " for " << best.x
                  << " (now at " << cx(b) << ", moving " << vx << "," << vy << ")\n";
      }
      return in;
    }
    in.walk = sign(best.x - hx_);
    return in;
  }

  // Stage 6's `z` goes round a circle: its parts are foreseen along it.
  bool orbiting(const std::string& path) const {
    rt::Ref z = p_.at(game::inst::kCarrierZ);
    return path.rfind("z.", 0) == 0 && z && game::clipVar::kOrbitRadius.has(z) && p_.of(game::var::kOrbitRate) > 0;
  }
  std::pair<double, double> orbitShift(const std::string& path, double t) const {
    if (!orbiting(path)) return {0, 0};
    rt::Ref z = p_.at(game::inst::kCarrierZ);
    double n = game::clipVar::kOrbitAngle.of(z), r = game::clipVar::kOrbitRadius.of(z),
           rate = p_.of(game::var::kOrbitRate);
    return {r * (std::cos(n + rate * t) - std::cos(n)), r * (std::sin(n + rate * t) - std::sin(n))};
  }

  bool emptyKills() const { return st_.emptyKills || p_.of(game::var::kAmmoEndArmed); }

  // A block between him and the target stops the bullet; so does the
  // sleeping chaser, whom a bullet only wakes.
  bool blocked(double x, double ty) const {
    for (const char* path : {game::inst::kBulletStop.name, kSleepingChaser}) {
      Rect b = p_.box(path);
      if (b.empty || (std::string(path) == kSleepingChaser && p_.frameOf(game::inst::kChaser) != 1)) continue;
      if (x + 5 < b.xmin || x - 5 > b.xmax) continue;
      if (b.ymax < hy_ - 30 && b.ymin > ty) return true;
    }
    return false;
  }

  // His arc if he jumped now, walking `dir` all the way: does it touch `goal`,
  // or land him on `land`?
  bool arc(int dir, const Rect& goal, const Support* land) const {
    double x = hx_, y = hy_, j = jumpHeight_;
    int facing = dir ? dir : facing_;
    Rect prev = heroBox(x, y, facing_, Pose::Stand);
    for (int k = 1; k <= 60; ++k) {
      if (j > hero::kMaxFall) j -= 1;
      y -= j;
      x += dir * speed_;
      Rect box = heroBox(x, y, facing, Pose::Jump);
      // The platforms' rules: a head bump from below turns him back; a
      // fall onto the top, or his middle coming above it, lands him.
      for (const Support& s : st_.supports) {
        if (&s == &st_.supports.front()) continue;
        bool was = prev.xmax > s.x0 && prev.xmin < s.x1;
        bool across = box.xmax > s.x0 && box.xmin < s.x1;
        bool level = box.ymin < s.bottom && box.ymax > s.top;
        if (across && !was && level && prev.ymax > s.top) {
          // Into its side: the step is undone.
          x -= dir * speed_;
          box = heroBox(x, y, facing, Pose::Jump);
          across = false;
        }
        if (across && j > -1 && prev.ymin > s.bottom && level) return false;
        bool lands = was && ((prev.ymax < s.top && prev.ymax - 2 * j > s.top) || (y < s.top && prev.ymax - j > s.top));
        if (lands) return land == &s;
      }
      if (!land && overlap(box, goal)) return true;
      prev = box;
      if (j < 0 && y > hy_ + 10) return false;
    }
    return false;
  }

  // How high a box he can touch from a block, and whether one is there.
  bool reachableFrom(const Support& s, const Rect& g) const {
    double stand = s.top - kStandAbove;
    double rise = jumpHeight_ * (jumpHeight_ - 1) / 2;
    if (g.ymax < stand - rise - 36 || g.ymin > s.top + 6) return false;
    // Not through a platform that the goal stands on.
    for (const Support& b : st_.supports)
      if (&b != &s && b.top < s.top && b.top >= g.ymax - 10 && cx(g) > b.x0 && cx(g) < b.x1) return false;
    if (&s == &st_.supports.front()) {
      // The ground: not where a solid block stands on it.
      for (const Support& b : st_.supports)
        if (b.solid && cx(g) > b.x0 && cx(g) < b.x1) return false;
      return true;
    }
    return g.xmax > s.x0 - 150 && g.xmin < s.x1 + 150;
  }

  Intent reach(const Rect& g) {
    Intent in;
    if (g.empty) return in;
    if (!standing_) {
      // Steer as the jump was planned; with no plan (a bob or a drop off an
      // edge), towards the goal, which also ends a bob.
      in.walk = jumpDir_ ? jumpDir_ : std::abs(cx(g) - hx_) > speed_ ? sign(cx(g) - hx_) : 0;
      return in;
    }
    Rect me = heroBox(hx_, hy_, facing_, Pose::Stand);
    if (overlap(me, g)) return in;
    const Support& cs = under();
    auto [lo, hi] = walkable(cs);
    double gx = cx(g);
    if (reachableFrom(cs, g)) {
      if (g.ymax >= me.ymin && g.ymin <= me.ymax) {
        in.walk = std::abs(gx - hx_) > 2 ? sign(gx - hx_) : 0;
        return in;
      }
      for (int d : {sign(gx - hx_), 0})
        if (arc(d, g, nullptr)) return jump(d);
      double tx = std::clamp(gx, lo, hi);
      if (std::abs(tx - hx_) <= speed_) return jump(0);
      in.walk = sign(tx - hx_);
      return in;
    }
    // Another block first.
    const Support* next = nullptr;
    for (const Support& s : st_.supports)
      if (&s != &cs && reachableFrom(s, g) &&
          (!next || std::abs(cx(Rect::of(s.x0, s.x1, 0, 0)) - gx) < std::abs((next->x0 + next->x1) / 2 - gx)))
        next = &s;
    if (!next) return in;
    if (next->top < cs.top) {
      for (int d : {-1, 1})
        if (arc(d, g, next)) return jump(d);
      // Walk to a take-off spot beside it, far enough out that he rises
      // clear of its edge before his jump carries him over it.
      double left = next->x0 - 108, right = next->x1 + 108;
      bool fromLeft = left >= lo && (right > hi || std::abs(hx_ - left) < std::abs(hx_ - right));
      double tx = fromLeft ? left : right;
      in.walk = std::abs(tx - hx_) > speed_ / 2 ? sign(tx - hx_) : 0;
      if (in.walk == 0) return jump(fromLeft ? 1 : -1);
      return in;
    }
    // Down: off the nearer edge towards the goal.
    in.walk = gx < hx_ ? -1 : 1;
    return in;
  }

  Intent jump(int d) {
    Intent in;
    in.walk = d;
    in.jump = true;
    return in;
  }

  // --- keeping clear ------------------------------------------------------------
  // Frames until something touches him if he does `in` (a large number: never).
  // How soon something touches him if he does `in`, and for how many of the
  // frames ahead: the later and the fewer the better (a large first frame:
  // never).
  struct Danger {
    int first = 1000, frames = 0;
    bool operator<(const Danger& o) const { return first != o.first ? first < o.first : frames > o.frames; }
    bool operator!=(const Danger& o) const { return first != o.first || frames != o.frames; }
  };
  Danger danger(const Intent& in) const {
    constexpr int kHorizon = 14;
    Danger out;
    auto hit = [&](int k) {
      out.first = std::min(out.first, k);
      ++out.frames;
    };
    double x = hx_, y = hy_, j = standing_ ? 0 : jumpSpeed_;
    bool air = !standing_;
    if (in.jump && standing_) air = true, j = jumpHeight_;
    const Support& cs = under();
    auto [lo, hi] = walkable(cs);
    for (int k = 1; k <= kHorizon; ++k) {
      if (air) {
        if (j > hero::kMaxFall) j -= 1;
        y -= j;
        if (y > hy_ && standing_) y = hy_, air = false;
      }
      x += in.walk * speed_;
      x = std::clamp(x, lo - 8, hi + 8);
      Rect me = detector(x, y);
      for (game::Inst hazard : hero::footHazards()) {
        Rect h = now(hazard.name);
        if (h.empty) continue;
        auto [vx, vy] = velocity(hazard.name);
        if (overlap(me, grown(moved(h, vx * k, vy * k), 3))) hit(k);
      }
      if (charge_ > 0) {
        // The turret's glow, then its beam, where they will show.
        int f = charge_ + k;
        Rect glow = Rect::of(482, 518, turretY_ - 10, turretY_ + 17);
        Rect beam = Rect::of(39, 498, turretY_ - 241, turretY_ + 291);
        if (f >= 27 && f <= 30 && overlap(me, glow)) hit(k);
        if (f >= 31 && f <= 35 && overlap(me, beam)) hit(k);
      }
      // The ground blast splits into two flames running apart along the
      // ground from its 25th frame: foreseen from the blast's start.
      if (int f = p_.frameOf(game::inst::kGroundBlast); f >= 2 && f + k >= 25 && f + k <= 113) {
        double klx = p_.at(game::inst::kGroundBlast).x(), run = f + k - 26;
        Rect right = Rect::of(klx - 16.4 + 5.6 * run, klx + 27.6 + 5.6 * run, 389, 428);
        Rect left = Rect::of(klx - 28.4 - 6.4 * run, klx + 15.6 - 6.4 * run, 389, 428);
        if (overlap(me, grown(right, 3)) || overlap(me, grown(left, 3))) hit(k);
      }
      // Once the boss's charge light runs, its beam comes on at the light's
      // 12th frame and stays until the pause ends.
      if (int led = p_.frameOf(game::inst::kBossCharge);
          led >= 2 && led + k >= 12 && p_.frameOf(game::inst::kAttackPause) + k < 92) {
        rt::Ref boss = p_.at(game::inst::kBoss);
        if (boss && overlap(me, grown(moved(seen_.at(game::inst::kBossBeam.name), boss.x(), 0), 4))) hit(k);
      }
      for (const Cycle& c : kCycles) {
        int f = p_.frameOf(c.path);
        auto it = seen_.find(c.path);
        if (f == 0 || it == seen_.end()) continue;
        int ahead = (f - 1 + k) % c.period + 1;
        if (ahead >= c.first && ahead <= c.last + 1 && overlap(me, grown(it->second, 3))) hit(k);
      }
    }
    return out;
  }

  Intent dodge(const Intent& want) {
    if (p_.of(game::var::kArmor) || leaping_) return want;
    int hurt = p_.frameOf(game::inst::kHurt);
    // Immune while the hurt runs; clear of everything again before it ends.
    if (hurt >= 2 && hurt <= 60) return want;
    Danger d = danger(want);
    // A dodge just begun goes on a few frames, or hunting would walk him
    // straight back under what he left.
    if (dodging_ > 0) {
      --dodging_;
      Intent keep;
      keep.walk = lastDodge_;
      auto [lo, hi] = walkable(under());
      bool inside = hx_ + keep.walk * speed_ >= lo && hx_ + keep.walk * speed_ <= hi;
      if (inside && !(danger(keep) < d)) return keep;
    }
    if (d.first >= 1000) return want;
    // Among equals, keep to the way he was already dodging.
    Intent best = want;
    Danger bestD = d;
    std::vector<int> walks = {lastDodge_, want.walk, -1, 0, 1};
    for (int walk : walks)
      for (bool jump : {false, true}) {
        if (jump && (!standing_ || kd_ || holdJump_)) continue;
        Intent in;
        in.walk = walk;
        in.jump = jump;
        Danger di = danger(in);
        // Into an edge's pusher only when nothing else helps.
        auto [lo, hi] = walkable(under());
        if ((walk > 0 && hx_ + 2 * speed_ > hi + 6) || (walk < 0 && hx_ - 2 * speed_ < lo - 6))
          di.first = std::min(di.first, 2);
        if (bestD < di || (!(di < bestD) && walk == lastDodge_ && bestD.first < 1000)) best = in, bestD = di;
      }
    lastDodge_ = best.walk;
    if (bestD != d) dodging_ = 8;
    if (verbose_ && bestD != d)
      std::cerr << "@" << p_.frames() << " dodge " << d.first << " -> " << bestD.first << " walk " << best.walk << "\n";
    return best;
  }

  // --- hands ------------------------------------------------------------------
  void apply(const Intent& in, rt::Ref hero) {
    kd_ = hv::kLatch.of(hero);
    std::set<int> keys;
    if (in.walk < 0) keys.insert(rt::key::kLeft);
    if (in.walk > 0) keys.insert(rt::key::kRight);
    if (in.fire && in.walk == 0 && !in.jump) keys.insert(rt::key::kSpace);
    if (in.jump && standing_ && !holdJump_) {
      if (kd_ || p_.held().count(rt::key::kUp)) {
        // The jump is spent until a key goes up with the space bar up.
        p_.hold({});
        return;
      }
      keys.insert(rt::key::kUp);
      jumpDir_ = in.walk;
    }
    p_.hold(keys);
  }

  Pilot& p_;
  const FootStage& st_;
  bool verbose_;
  std::map<std::string, Rect> now_, before_, seen_;
  double minX_ = -1e9;  // a bound on where he may go just now
  bool holdJump_ = false;
  bool leaping_ = false;  // over the boss's low pass
  int lastDodge_ = 0, dodging_ = 0;
  int charge_ = 0;  // the turret's charge frame while it fires
  double turretY_ = 0;
  double hx_ = 0, hy_ = 0, speed_ = hero::kWalkSpeed, jumpHeight_ = hero::kJumpHeight, jumpSpeed_ = 0;
  int facing_ = 1, jumpDir_ = 0;
  bool standing_ = false, bobbing_ = false, kd_ = false;
  std::string target_;
};

// What the tool does on each stage; where things stand comes from the
// stage's roster.
struct Plan {
  std::vector<Errand> errands;  // in order of preference
  std::vector<std::pair<double, double>> keepOut;
  bool emptyKills = false;
};

const Plan kPlans[] = {
    {.emptyKills = true},
    {.errands = {{"pavo.pavo2"}}, .keepOut = {{335, 700}}},  // under the press
    {.errands = {{"zede.zarbe"}, {"pavo5.pavo2"}, {"pavofan.pavo2", Errand::Hurt}}},
    {.errands = {{"pavo.pavo2"}}},
    {.errands = {{"telo.pavo2"}, {"pavofan.pavo2", Errand::Hurt}}},
    {.errands = {{"pavofan.pavo2", Errand::Hurt}}, .emptyKills = true},
    // The higher jump first: it alone clears the boss's low pass.
    {.errands = {{"juuu.pavo2"}, {"pavofan.pavo2", Errand::Hurt}}},
};
static_assert(std::size(kPlans) == game::kFootStages.size());

bool isBlock(std::string_view kind) {
  return kind == "ground" || kind == "ledge" || kind == "thin" || kind == "spring";
}

// The blocks he can stand on (the ground first, then from left to right;
// one with a pusher under it reaches down to the ground) and the two edge pushers, from the roster.
FootStage fromRoster(int frame, const Plan& plan) {
  FootStage st{.frame = frame, .errands = plan.errands, .keepOut = plan.keepOut, .emptyKills = plan.emptyKills};
  const game::Roster* roster = game::rosterOn(frame);
  if (!roster) throw std::runtime_error("no roster for frame " + std::to_string(frame));
  std::vector<game::Box> pushers;
  for (const game::Row& row : roster->rows) {
    const std::string_view kind = row.kind;
    const game::Box b = row.box.value_or(game::Box{});
    if (row.box && isBlock(kind)) {
      Support s{b.x0, b.x1, b.y0, b.y1};
      if (kind == "ground")
        st.supports.insert(st.supports.begin(), s);
      else
        st.supports.push_back(s);
    } else if (kind == "bullet") {
      st.bulletSpeed = row.params.get(game::param::kFixedSpeed);
    } else if (row.box && kind == "pusher") {
      pushers.push_back(b);
      const double push = row.params.get(game::param::kPush);
      if (push > 0 && b.x1 < 0) st.leftWall = b.x1;
      if (push < 0 && b.x0 > 500) st.rightWall = b.x0;
    }
  }
  // The blocks after the ground from left to right, whatever the rows' order.
  if (st.supports.size() > 1)
    std::stable_sort(st.supports.begin() + 1, st.supports.end(),
                     [](const Support& a, const Support& b) { return a.x0 < b.x0; });
  for (Support& s : st.supports)
    for (const game::Box& w : pushers)
      if (w.x0 < s.x1 && w.x1 > s.x0 && w.y0 >= s.top && w.y0 <= s.bottom + 1) s.solid = true;
  return st;
}

}  // namespace

const FootStage& footStage(int stage) {
  static const std::vector<FootStage> stages = [] {
    std::vector<FootStage> out;
    for (size_t i = 0; i < game::kFootStages.size(); ++i) out.push_back(fromRoster(game::kFootStages[i], kPlans[i]));
    return out;
  }();
  return stages.at(size_t(stage - 1));
}

bool playFoot(Pilot& pilot, const FootStage& st, long limit, bool verbose) {
  Foot foot(pilot, st, verbose);
  for (long i = 0; i < limit; ++i) {
    if (pilot.screen() != st.frame) return true;
    foot.tick();
    pilot.step();
  }
  pilot.hold({});
  return pilot.screen() != st.frame;
}

}  // namespace play
