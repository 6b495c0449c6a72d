#include "game/names.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "runtime/value.h"

namespace game {

namespace {

#ifdef NDEBUG
std::atomic<bool> checks{false};
#else
std::atomic<bool> checks{true};
#endif
std::atomic<int> reports{0};

// True when the main timeline places a clip of that name on its current
// frame: then a lookup that finds nothing is a fault, not a clip still to
// come.
bool placedHere(const rt::Ref& root, std::string_view name) {
  const rt::Clip* c = root.raw();
  const std::string folded = rt::foldCase(name);
  const int f = c->frame;
  for (const rt::Placement& p : c->sym->placements)
    if (p.contains(f) && !p.name.empty() && rt::foldCase(p.name) == folded) return true;
  return false;
}

}  // namespace

rt::Ref find(const rt::Ref& from, std::string_view path) {
  rt::Ref found = from.find(path);
  if (found || !checks.load(std::memory_order_relaxed) || !from) return found;
  std::string_view rest = path;
  rt::Ref root = from;
  if (rest.substr(0, 6) == "_root.") rest.remove_prefix(6), root = from.root();
  if (!(root == from.root())) return found;  // only paths from the main timeline are known
  std::string_view first = rest.substr(0, rest.find('.'));
  if (placedHere(root, first)) {
    ++reports;
    std::fprintf(stderr, "murkvale: %.*s names nothing on frame %d\n", int(path.size()), path.data(),
                 root.currentFrame());
  }
  return found;
}

rt::Ref find(const rt::Ref& from, Inst clip) { return find(from, std::string_view(clip.name)); }

void setPathChecks(bool on) {
  checks = on;
  reports = 0;
}

int pathReports() { return reports; }

void holdHero(const rt::Ref& root) {
  var::kHeroHeld.set(root, true);
  find(root, inst::kHold).gotoAndStop(1);
}

void releaseHero(const rt::Ref& root) { find(root, inst::kHold).gotoAndStop(2); }

}  // namespace game
