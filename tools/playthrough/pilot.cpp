/*
 * Drives the player and logs its inputs as script lines. Steps are only counted in pending_; the
 * total becomes one wait line before the next logged input or when the script is read, which keeps
 * waits and inputs in order.
 */
#include "tools/playthrough/pilot.h"

#include "runtime/value.h"

namespace play {

void Pilot::flushWait() {
  if (pending_ > 0) out_ << "wait " << pending_ << "\n";
  pending_ = 0;
}

void Pilot::hold(const std::set<int>& keys) {
  // Loops over a copy, since erasing from held_ would invalidate the loop's iterator.
  for (int k : std::set<int>(held_))
    if (!keys.count(k)) {
      flushWait();
      out_ << "keyup " << k << "\n";
      p_.keyUp(k);
      held_.erase(k);
    }
  for (int k : keys)
    if (!held_.count(k)) {
      flushWait();
      out_ << "keydown " << k << "\n";
      p_.keyDown(k);
      held_.insert(k);
    }
}

bool Pilot::clickOn(const std::string& path) {
  rt::Rect r = box(path);
  if (r.empty) return false;
  // Whole pixels, so the written script says exactly what was pressed.
  double x = double(long((r.xmin + r.xmax) / 2)), y = double(long((r.ymin + r.ymax) / 2));
  flushWait();
  // A box spanning 10 to 15 has its middle at 12.5, logged and pressed as 12.
  out_ << "click " << rt::formatNumber(x) << " " << rt::formatNumber(y) << "\n";
  p_.mouseMove(x, y);
  p_.mouseDown();
  p_.mouseUp();
  return true;
}

void Pilot::step(int n) {
  for (int i = 0; i < n; ++i) {
    p_.step();
    ++pending_;
  }
}

rt::Rect Pilot::box(const std::string& path) const {
  rt::Ref c = root().find(path);
  if (!c) return {};
  return c.bounds(root());
}

int Pilot::frameOf(const std::string& path) const {
  rt::Ref c = root().find(path);
  return c ? c.currentFrame() : 0;
}

std::string Pilot::script() {
  // Reading midway splits a wait: three steps, a read, then two more give "wait 3" and "wait 2".
  flushWait();
  return out_.str();
}

}  // namespace play
