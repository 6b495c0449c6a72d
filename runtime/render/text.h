// Text fields laid out by pango once per shown text and kept while shown.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "runtime/geometry.h"
#include "runtime/symbol.h"

namespace render {

// 0 LOW (no anti-aliasing), 1 MEDIUM (fast), 2 HIGH/BEST (good).
int qualityLevel(const std::string& quality);

struct Laid {
  PangoLayout* layout = nullptr;
  double x = 0, y = 0;  // top left of the layout in the field's coordinates
  rt::Rect ink;         // inked box in the field's coordinates
  uint64_t used = 0;
};

class TextCache {
 public:
  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The layout of text in field at quality level q; valid until the next
  // sweep.
  const Laid& get(const rt::Symbol& field, const std::string& text, int q, uint64_t frame);
  // Whether that layout is kept, counting as a use of it when it is.
  bool has(const rt::Symbol& field, const std::string& text, int q, uint64_t frame);
  // Forgets layouts not used for a while, so changing scores do not pile up.
  void sweep(uint64_t frame);
  // Forgets every layout.
  void clear();
  void show(cairo_t* cr, const rt::Symbol& field, const Laid& laid, double alpha);
  // Finds the fonts of these fields on a thread of its own, once the first
  // picture is up: the first text in a new font and size costs a few milliseconds
  // of font matching, which a screen's first frame would otherwise pay for
  // each of its texts.
  void warm(const std::vector<const rt::Symbol*>& fields);
  static constexpr const char* kWarmerName = "mv-fonts";  // that thread's name
  // Stops it between two fonts and waits for it.
  void stopWarming();

 private:
  Laid layOut(const rt::TextStyle& st, const rt::Rect& box, const std::string& text, int q);
  // Every use of the font map goes through this lock: the warming thread
  // shares it with the one that draws.
  std::mutex mu_;
  std::atomic<int> waiting_{0};  // drawing-thread uses waiting for the lock
  struct Turn {                  // the lock, taken ahead of the warming thread
    explicit Turn(TextCache& t) : t_(t) {
      ++t_.waiting_;
      t_.mu_.lock();
      --t_.waiting_;
    }
    ~Turn() { t_.mu_.unlock(); }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    TextCache& t_;
  };
  std::thread warmer_;
  std::atomic<bool> stop_{false};
  PangoFontMap* map_ = nullptr;
  struct Key {
    const rt::Symbol* sym;
    int q;
    std::string text;
    bool operator==(const Key& o) const { return sym == o.sym && q == o.q && text == o.text; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<std::string>()(k.text) ^ (std::hash<const void*>()(k.sym) * 31) ^ size_t(k.q);
    }
  };
  // One pango context per quality level and direction.
  std::array<PangoContext*, 6> ctx_{};
  std::unordered_map<Key, Laid, KeyHash> cache_;
};

}  // namespace render
