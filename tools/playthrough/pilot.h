// The playthrough's hands and eyes: it steps the game and presses keys and
// buttons only through the calls a script's commands make, writing each one
// down, so that the written script replays the same game.
#pragma once

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/names.h"
#include "runtime/player.h"

namespace play {

// Box arithmetic the controllers share.
inline bool overlap(const rt::Rect& a, const rt::Rect& b) {
  return !a.empty && !b.empty && a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}
inline rt::Rect moved(rt::Rect r, double dx, double dy) {
  if (r.empty) return r;
  return rt::Rect::of(r.xmin + dx, r.xmax + dx, r.ymin + dy, r.ymax + dy);
}
inline rt::Rect grown(rt::Rect r, double m) {
  if (r.empty) return r;
  return rt::Rect::of(r.xmin - m, r.xmax + m, r.ymin - m, r.ymax + m);
}
inline double cx(const rt::Rect& r) { return (r.xmin + r.xmax) / 2; }
inline double cy(const rt::Rect& r) { return (r.ymin + r.ymax) / 2; }

class Pilot {
 public:
  explicit Pilot(rt::Player& p) : p_(p) {}

  // Keys held from now on; those not named are released. Releases come
  // before presses, in key order, so the script reads the same every run.
  void hold(const std::set<int>& keys);
  // A press of the pointer on the middle of a clip's box; false when the
  // clip is not shown.
  bool clickOn(const std::string& path);
  void step(int n = 1);

  // What the game shows.
  rt::Ref root() const { return p_.root(); }
  rt::Rect box(const std::string& path) const;
  rt::Rect box(game::Inst clip) const { return box(clip.name); }
  rt::Ref at(game::Inst clip) const { return game::findPart(root(), clip); }
  double num(const std::string& path) const { return root().getPath(path).num(); }
  rt::Value value(const std::string& path) const { return root().getPath(path); }
  int frameOf(const std::string& path) const;
  int frameOf(game::Inst clip) const { return frameOf(clip.name); }
  // A root variable the game reads, read the same way.
  template <class T>
  auto of(const game::Var<T>& v) const {
    return v.of(root());
  }
  int screen() const { return root().currentFrame(); }
  uint64_t frames() const { return p_.framesDone(); }
  const std::set<int>& held() const { return held_; }

  // The script so far, its waits written out.
  std::string script();
  // A place to end the script at, should what follows fail: the script up
  // to now, the frames entered and what the end shows.
  struct Mark {
    std::string script;
    size_t entered = 0;
    int screen = 0;
    rt::Value score;
  };
  Mark mark() { return {script(), entered.size(), screen(), value("sv")}; }
  // Frames entered on the main timeline, with the frame count of each.
  std::vector<std::pair<uint64_t, int>> entered;
  void noteEntered(int frame) { entered.push_back({p_.framesDone(), frame}); }

 private:
  void flushWait();
  rt::Player& p_;
  std::ostringstream out_;
  std::set<int> held_;
  long long pending_ = 0;
};

}  // namespace play
