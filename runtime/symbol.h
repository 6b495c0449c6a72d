// Clip definitions: constant data built once at start-up. Instances (Clip)
// point at these and never change them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/geometry.h"

namespace rt {

class Ref;

// A script or handler runs with the clip it belongs to as `self`.
using Script = std::function<void(Ref self)>;

struct Transform {
  double x = 0, y = 0, xscale = 100, yscale = 100, rotation = 0, alpha = 100;
  bool visible = true;
  Matrix matrix() const {
    if (rotation == 0) return Matrix{xscale / 100.0, 0, 0, yscale / 100.0, x, y};
    return Matrix::fromTransform(x, y, xscale, yscale, rotation);
  }
};

// Clip event handlers attached to one placement (copied by duplicateMovieClip).
struct Handlers {
  Script load, enterFrame, keyDown, keyUp;
  // Buttons: a clip with press or release handlers catches the pointer.
  Script press, release, rollOver, rollOut;
  bool isButton() const { return press || release || rollOver || rollOut; }
  bool empty() const { return !load && !enterFrame && !keyDown && !keyUp && !isButton(); }
};

// One keyframe of a placement's motion; frames between two keys are
// interpolated linearly (a motion tween), frames after the last hold it.
struct Keyframe {
  int frame = 1;
  Transform tf;
};

// Written with designated initialisers, naming only what differs from the
// defaults: {.depth = 2, .name = "mc", .symbol = "hero.mc", .tf = {.x = 1}}.
struct Placement {
  int depth = 0;
  std::string name;    // instance name, may be empty
  std::string symbol;  // what is placed
  int first = 1, last = 1;
  Transform tf;                // used when keys is empty
  std::vector<Keyframe> keys;  // optional motion
  Handlers handlers;
  bool contains(int f) const { return f >= first && f <= last; }
  Transform at(int frame) const;
};

enum class SymbolKind { Movie, Drawing, Text };

enum class Align { Left, Center, Right };

struct TextStyle {
  std::string font = "DejaVu Sans";
  double size = 12;
  uint32_t color = 0xffffff;
  Align align = Align::Left;
  bool bold = false;
  bool rtl = false;  // Persian: shaped right to left
};

inline TextStyle textStyle(double size, uint32_t color, Align align = Align::Left, bool bold = false) {
  TextStyle st;
  st.size = size;
  st.color = color;
  st.align = align;
  st.bold = bold;
  return st;
}

struct Symbol {
  std::string name;
  SymbolKind kind = SymbolKind::Movie;
  int frames = 1;
  std::map<int, std::string> labels;           // frame -> label
  std::map<int, std::vector<Script>> scripts;  // frame -> scripts in order
  std::vector<Placement> placements;
  // Drawing: the SVG under assets/art/ and its box around the registration
  // point (its viewBox).
  std::string art;
  Rect box;
  // Drawing: a full-stage flash (a glare, a lightning sheet, a red glow, a
  // hurt overlay) that the renderer softens for players who ask for fewer
  // flashes. Only the picture changes; the clip and its timing do not.
  bool flash = false;
  // Movie: a clip that blinks by its alpha (the hero while hurt); softened
  // the same way, by never drawing it fainter than the renderer allows.
  bool blinks = false;
  // Text field: a static text, or a dynamic one bound to a variable path.
  std::string text;
  std::string var;
  TextStyle style;

  // Builder helpers; each returns *this for chaining.
  Symbol& label(int frame, std::string l) {
    labels[frame] = std::move(l);
    return *this;
  }
  Symbol& script(int frame, Script s) {
    scripts[frame].push_back(std::move(s));
    return *this;
  }
  // Every frame's script begins with stop().
  Symbol& stopEveryFrame();
  Placement& place(Placement p) {
    placements.push_back(std::move(p));
    return placements.back();
  }
  int frameOfLabel(const std::string& l) const;  // 0 when absent (case-folded)
  // Placement indices in increasing depth (stable): a frame creates its
  // instances in that order, whatever order they were defined in.
  const std::vector<int>& placementsByDepth() const;

 private:
  mutable std::vector<int> byDepth_;
};

class Library {
 public:
  Library();
  // A new clip symbol; a name already defined is a programming error.
  Symbol& clip(const std::string& name, int frames = 1);
  // A drawing: box taken from the viewBox of assets/art/<art>.svg when the
  // art is loaded (loadArt), or given here for art-less fixtures.
  Symbol& drawing(const std::string& name, const std::string& art, std::optional<Rect> box = {});
  Symbol& text(const std::string& name, Rect box, std::string text, TextStyle style = {});
  Symbol& field(const std::string& name, Rect box, std::string var, TextStyle style = {});
  // Linkage names for attachMovie map to symbols.
  void linkage(const std::string& id, const std::string& symbol) { linkage_[id] = symbol; }

  const Symbol* find(const std::string& name) const;
  const Symbol& get(const std::string& name) const;  // throws with the name
  const Symbol* byLinkage(const std::string& id) const;
  Symbol* mutableFind(const std::string& name);

  // Reads the viewBox of every drawing's SVG under dir. Returns the first
  // problem ("file: reason") or an empty string.
  std::string loadArt(const std::string& dir);
  // Every placement names a defined symbol; returns the first problem.
  std::string check() const;
  const std::map<std::string, std::unique_ptr<Symbol>>& symbols() const { return syms_; }

  static const char* kEmptySymbol;

 private:
  std::map<std::string, std::unique_ptr<Symbol>> syms_;
  std::map<std::string, std::string> linkage_;
};

// Reads viewBox="x y w h" of an SVG text; nullopt when absent or malformed.
std::optional<Rect> parseViewBox(const std::string& svg);

}  // namespace rt
