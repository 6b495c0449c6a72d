/*
 * Builds the table of symbols that clips are made from, answers lookups in it, and works out a
 * placement's transform at a given frame. The builders go through clip(), which stores the symbol
 * behind a pointer, so the reference it returns stays good as more are added. Placements and
 * linkages hold names only and may be written before the symbol they name; check() resolves them
 * once the table is complete. loadArt() replaces the boxes of drawings with those parseViewBox()
 * reads from their SVG files.
 */
#include "runtime/symbol.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "runtime/files.h"
#include "runtime/player.h"
#include "runtime/value.h"

namespace rt {

const char* Library::kEmptySymbol = "__empty";

// Expects keys in increasing frame order. Frames before the first key take its transform, as
// frames after the last hold that one.
Transform Placement::at(int frame) const {
  if (keys.empty()) return tf;
  if (frame <= keys.front().frame) return keys.front().tf;
  for (size_t i = 1; i < keys.size(); ++i) {
    const Keyframe& k0 = keys[i - 1];
    const Keyframe& k1 = keys[i];
    if (frame <= k1.frame) {
      // Never divides by zero: earlier passes have ruled out frame <= k0.frame, even when two keys
      // share a frame. With keys at 1 and 5, frame 2 gives t = 0.25.
      double t = double(frame - k0.frame) / double(k1.frame - k0.frame);
      auto lerp = [t](double a, double b) { return a + (b - a) * t; };
      Transform r;
      r.x = lerp(k0.tf.x, k1.tf.x);
      r.y = lerp(k0.tf.y, k1.tf.y);
      r.xscale = lerp(k0.tf.xscale, k1.tf.xscale);
      r.yscale = lerp(k0.tf.yscale, k1.tf.yscale);
      r.rotation = lerp(k0.tf.rotation, k1.tf.rotation);
      r.alpha = lerp(k0.tf.alpha, k1.tf.alpha);
      // Visibility cannot be blended, so the earlier key's value holds up to and including k1's
      // frame.
      r.visible = k0.tf.visible;
      return r;
    }
  }
  return keys.back().tf;
}

Symbol& Symbol::stopEveryFrame() {
  for (int f = 1; f <= frames; ++f) {
    auto& v = scripts[f];
    // Put at the front so that it runs before scripts already added to the frame; script()
    // appends, so later ones follow it too.
    v.insert(v.begin(), [](Ref self) { self.stop(); });
  }
  return *this;
}

// When labels differ only by case, the lowest frame wins, as the map is walked in frame order.
int Symbol::frameOfLabel(const std::string& l) const {
  auto want = foldCase(l);
  for (auto& [f, name] : labels)
    if (foldCase(name) == want) return f;
  return 0;
}

const std::vector<int>& Symbol::placementsByDepth() const {
  // Only a change in the number of placements rebuilds the order, so depths must be final before
  // the first call. Depths 5, 2, 5 give 1, 0, 2.
  if (byDepth_.size() != placements.size()) {
    byDepth_.resize(placements.size());
    for (size_t i = 0; i < placements.size(); ++i) byDepth_[i] = int(i);
    std::stable_sort(byDepth_.begin(), byDepth_.end(),
                     [this](int a, int b) { return placements[a].depth < placements[b].depth; });
  }
  return byDepth_;
}

Library::Library() { clip(kEmptySymbol, 1); }

Symbol& Library::clip(const std::string& name, int frames) {
  if (syms_.count(name)) throw MissingSymbol("symbol defined twice: " + name);
  auto s = std::make_unique<Symbol>();
  s->name = name;
  s->frames = frames < 1 ? 1 : frames;
  // Taken before the move below, which leaves s null.
  auto& ref = *s;
  syms_[name] = std::move(s);
  return ref;
}

Symbol& Library::drawing(const std::string& name, const std::string& art, std::optional<Rect> box) {
  auto& s = clip(name, 1);
  s.kind = SymbolKind::Drawing;
  s.art = art;
  if (box) s.box = *box;
  return s;
}

Symbol& Library::text(const std::string& name, Rect box, std::string text, TextStyle style) {
  auto& s = clip(name, 1);
  s.kind = SymbolKind::Text;
  s.box = box;
  s.text = std::move(text);
  s.style = std::move(style);
  return s;
}

Symbol& Library::field(const std::string& name, Rect box, std::string var, TextStyle style) {
  auto& s = clip(name, 1);
  s.kind = SymbolKind::Text;
  s.box = box;
  s.var = std::move(var);
  s.style = std::move(style);
  return s;
}

const Symbol* Library::find(const std::string& name) const {
  auto it = syms_.find(name);
  return it == syms_.end() ? nullptr : it->second.get();
}

Symbol* Library::mutableFind(const std::string& name) {
  auto it = syms_.find(name);
  return it == syms_.end() ? nullptr : it->second.get();
}

const Symbol& Library::get(const std::string& name) const {
  auto* s = find(name);
  if (!s) throw MissingSymbol("no such symbol: " + name);
  return *s;
}

const Symbol* Library::byLinkage(const std::string& id) const {
  auto it = linkage_.find(id);
  if (it != linkage_.end()) return find(it->second);
  return nullptr;
}

std::optional<Rect> parseViewBox(const std::string& svg) {
  // A plain scan: a pattern would recurse once per character of a long run
  // of digits or spaces, which a modded drawing may hold.
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  auto numeric = [](char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  };
  // A mention that does not parse as an attribute is passed over and the search goes on; one with
  // four numbers settles the result, even if they are unusable.
  for (size_t at = svg.find("viewBox"); at != std::string::npos; at = svg.find("viewBox", at + 1)) {
    size_t i = at + 7;
    auto skip = [&](bool comma) {
      const size_t from = i;
      while (i < svg.size() && (space(svg[i]) || (comma && svg[i] == ','))) ++i;
      return i > from;
    };
    skip(false);
    if (i >= svg.size() || svg[i++] != '=') continue;
    skip(false);
    if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) continue;
    ++i;
    skip(false);
    double v[4];
    bool ok = true;
    for (int k = 0; k < 4 && ok; ++k) {
      // Numbers after the first need a space or comma before them.
      if (k > 0 && !skip(true)) ok = false;
      const size_t from = i;
      while (i < svg.size() && numeric(svg[i])) ++i;
      if (!ok || i == from)
        ok = false;
      else
        v[k] = parseNumber(svg.substr(from, i - from));
    }
    skip(false);
    if (!ok || i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) continue;
    // Only NaN differs from itself.
    for (double d : v)
      if (d != d) return std::nullopt;
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    // Turns origin and size into edges: "-10 -20 30 40" spans x -10 to 20 and y -20 to 20.
    return Rect::of(v[0], v[0] + v[2], v[1], v[1] + v[3]);
  }
  return std::nullopt;
}

std::string Library::loadArt(const std::string& dir) {
  for (auto& [name, s] : syms_) {
    // Drawings without art keep the box they were given.
    if (s->kind != SymbolKind::Drawing || s->art.empty()) continue;
    const std::string path = dir + "/" + s->art + ".svg";
    std::string text, why;
    if (!readRegularFile(path, kMaxDrawingBytes, text, why)) return path + ": cannot be read: " + why;
    auto box = parseViewBox(text);
    if (!box) return path + ": no usable viewBox";
    s->box = *box;
  }
  return {};
}

std::string Library::check() const {
  for (auto& [name, s] : syms_)
    for (auto& p : s->placements)
      if (!find(p.symbol)) return "symbol " + name + " places unknown symbol " + p.symbol;
  for (auto& [id, sym] : linkage_)
    if (!find(sym)) return "linkage " + id + " names unknown symbol " + sym;
  return {};
}

}  // namespace rt
