// Clip instances and the handle through which game code reaches them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/geometry.h"
#include "runtime/symbol.h"
#include "runtime/value.h"

namespace rt {

class Player;
class Clip;
using ClipPtr = std::shared_ptr<Clip>;

// Which transform properties a script has written; the timeline no longer
// animates those.
enum Lock : uint8_t {
  kLockX = 1,
  kLockY = 2,
  kLockXScale = 4,
  kLockYScale = 8,
  kLockRot = 16,
  kLockAlpha = 32,
  kLockVis = 64
};

// A live instance. Game code does not use this type directly: it goes
// through Ref, whose every operation on a missing clip does nothing.
class Clip : public std::enable_shared_from_this<Clip> {
 public:
  const Symbol* sym = nullptr;
  Player* player = nullptr;
  Clip* parent = nullptr;
  std::string name, folded;
  int depth = 0;
  int64_t key = 0;     // sort key among siblings: timeline below script depths
  int placement = -1;  // index into parent's placements; -1 when made by script
  Transform tf;
  uint8_t locked = 0;
  int frame = 1;
  bool playing = true;
  int foreseen = 0;  // a frame a script said the timeline goes to soon; 0 = none
  VarMap vars;
  Handlers handlers;
  Script onEnterFrame;  // the per-frame function a script installs
  std::string text;     // unbound text fields
  int32_t tint = -1;    // Color.setRGB; -1 = none
  // Children sorted by key (drawing order); a flat list, as scripts walk
  // and test it every frame and change it rarely.
  using ChildList = std::vector<std::pair<int64_t, ClipPtr>>;
  ChildList children;
  ChildList::iterator childAt(int64_t k) {
    auto it =
        std::lower_bound(children.begin(), children.end(), k, [](const auto& e, int64_t key) { return e.first < key; });
    return (it != children.end() && it->first == k) ? it : children.end();
  }
  void putChild(int64_t k, ClipPtr c) {
    auto it =
        std::lower_bound(children.begin(), children.end(), k, [](const auto& e, int64_t key) { return e.first < key; });
    children.insert(it, {k, std::move(c)});
  }
  NameIndex<Clip*> byName;
  uint64_t serial = 0;
  uint64_t bornCycle = 0;
  int musicVoice = -1;
  bool musicQueued = false;  // a loaded file whose music waits for the cycle's end
  std::string queuedMusic;
  bool isRemoved = false;

  bool removed() const { return isRemoved; }
  bool isMovie() const { return sym->kind == SymbolKind::Movie; }
  int totalFrames() const { return sym->frames; }
  std::string path() const;
  Matrix localMatrix() const { return tf.matrix(); }
  Matrix globalMatrix() const;
  // Box of everything this clip draws, in the space given by m (m maps this
  // clip's own coordinates there).
  void boundsIn(const Matrix& m, Rect& out) const;
  Clip* childNamed(std::string_view folded) const;
  Clip* root();
};

// A possibly empty handle to a clip.
class Ref {
 public:
  Ref() = default;
  Ref(ClipPtr c) : c_(std::move(c)) {}
  Ref(Clip* c) : c_(c ? c->shared_from_this() : nullptr) {}

  bool valid() const { return c_ && !c_->removed(); }
  explicit operator bool() const { return valid(); }
  Clip* raw() const { return valid() ? c_.get() : nullptr; }
  ClipPtr ptr() const { return valid() ? c_ : nullptr; }
  bool operator==(const Ref& o) const { return raw() == o.raw(); }

  // Navigation. find() takes a dotted path ("_root.s.s2", "_parent.mc",
  // "frog"): relative to this clip unless it starts at _root.
  Ref parent() const;
  Ref root() const;
  Ref child(std::string_view name) const;
  Ref find(std::string_view path) const;
  Ref operator[](std::string_view path) const { return find(path); }

  // Variables and properties by name ("_x", "jump", "text", a child's name).
  Value get(std::string_view name) const;
  double num(std::string_view name) const { return get(name).num(); }
  bool has(std::string_view name) const;  // a variable with a value
  void set(std::string_view name, Value v) const;
  void unset(std::string_view name) const;  // back to no value
  // Reads or writes through a path whose last segment is a variable or
  // property ("_root.circle.jump").
  Value getPath(std::string_view path) const;
  void setPath(std::string_view path, Value v) const;

  // Transform shortcuts.
  double x() const { return num("_x"); }
  double y() const { return num("_y"); }
  void setX(double v) const { set("_x", v); }
  void setY(double v) const { set("_y", v); }
  void setVisible(bool v) const { set("_visible", v); }
  void setAlpha(double v) const { set("_alpha", v); }

  // Timeline.
  void play() const;
  void stop() const;
  void gotoAndStop(int frame) const;
  void gotoAndStop(std::string_view label) const;
  void gotoAndPlay(int frame) const;
  void gotoAndPlay(std::string_view label) const;
  void gotoAndStop(const char* label) const { gotoAndStop(std::string_view(label)); }
  void gotoAndPlay(const char* label) const { gotoAndPlay(std::string_view(label)); }
  void nextFrame() const;
  void prevFrame() const;
  int currentFrame() const;
  int totalFrames() const;
  bool isPlaying() const;
  // Says that a script will soon move this timeline to `frame` (a jump the
  // next frame does not show, such as a fade's end going to the credits), so
  // that its pictures are made ahead, until it shows that frame; 0 forgets.
  void foresee(int frame) const;

  // Display list.
  Ref duplicate(std::string_view name, int depth) const;
  void remove() const;
  Ref attach(std::string_view linkage, std::string_view name, int depth) const;
  Ref createEmpty(std::string_view name, int depth) const;
  void loadMovie(std::string_view file) const;
  void setOnEnterFrame(Script s) const;
  void setRGB(uint32_t rgb) const;

  // Geometry.
  Rect bounds(const Ref& target) const;  // getBounds(target)
  Rect globalBounds() const;             // stage coordinates
  bool hitTest(const Ref& other) const;
  bool hitTest(std::string_view path) const;
  bool hitTestPoint(double stageX, double stageY) const;
  double xmouse() const;
  double ymouse() const;

  Player& player() const;  // only on a valid handle

 private:
  ClipPtr c_;
};

}  // namespace rt
