#include "runtime/render/text.h"

#include <pthread.h>

#include <algorithm>

namespace render {

namespace {

// Room between a field's box and its text, as text fields have always kept.
constexpr double kGutter = 2;

PangoContext* makeContext(PangoFontMap* map, int q, bool rtl) {
  PangoContext* c = pango_font_map_create_context(map);
  cairo_font_options_t* fo = cairo_font_options_create();
  // No hinting and unhinted metrics: a layout is then the same at every
  // scale and angle, so one layout serves the window and the screenshot.
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(fo, q == 0   ? CAIRO_ANTIALIAS_NONE
                                       : q == 1 ? CAIRO_ANTIALIAS_FAST
                                                : CAIRO_ANTIALIAS_GOOD);
  pango_cairo_context_set_font_options(c, fo);
  cairo_font_options_destroy(fo);
  pango_context_set_round_glyph_positions(c, FALSE);
  pango_context_set_base_dir(c, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
  return c;
}

std::string families(const rt::TextStyle& st) {
  // Persian goes to Noto Sans Arabic first: DejaVu has Arabic letters too but
  // not the Persian look. Every list ends in installed families, so a font
  // that is missing falls back to one that is there.
  std::string f = st.rtl ? "Noto Sans Arabic," + st.font : st.font;
  return f + ",DejaVu Sans,Noto Sans Arabic,Noto Sans,sans-serif";
}

}  // namespace

int qualityLevel(const std::string& quality) {
  if (quality == "LOW") return 0;
  if (quality == "MEDIUM") return 1;
  return 2;
}

TextCache::TextCache() {
  // A font map of our own rather than the thread's default, so that the
  // warming thread can use it too.
  map_ = pango_cairo_font_map_new();
  for (int i = 0; i < 6; ++i) ctx_[i] = makeContext(map_, i / 2, i % 2 == 1);
}

TextCache::~TextCache() {
  stopWarming();
  for (auto& [k, l] : cache_) g_object_unref(l.layout);
  for (auto* c : ctx_) g_object_unref(c);
  g_object_unref(map_);
}

void TextCache::stopWarming() {
  stop_ = true;
  if (warmer_.joinable()) warmer_.join();
  stop_ = false;
}

void TextCache::warm(const std::vector<const rt::Symbol*>& fields) {
  stopWarming();
  // One field of each font, size and weight is enough: the fonts found are
  // kept by the font map, whichever field asks next. Copied, as the thread
  // may outlive the library.
  std::vector<rt::TextStyle> styles;
  for (const rt::Symbol* f : fields) {
    const rt::TextStyle& st = f->style;
    auto same = [&](const rt::TextStyle& o) {
      return o.font == st.font && o.size == st.size && o.bold == st.bold && o.rtl == st.rtl;
    };
    if (std::none_of(styles.begin(), styles.end(), same)) styles.push_back(st);
  }
  warmer_ = std::thread([this, styles = std::move(styles)] {
    for (const rt::TextStyle& st : styles) {
      // The drawing thread goes first: a frame waits for one sample at most.
      while (waiting_ > 0 && !stop_) std::this_thread::yield();
      if (stop_) return;
      std::lock_guard<std::mutex> lock(mu_);
      // Letters, digits and, for Persian, its own: each may come from a
      // different font of the family list.
      Laid l = layOut(st, rt::Rect{}, st.rtl ? "\u0622\u0628 0" : "Aa 0", 2);
      g_object_unref(l.layout);
    }
  });
  ::pthread_setname_np(warmer_.native_handle(), kWarmerName);  // to be told apart in a debugger
}

const Laid& TextCache::get(const rt::Symbol& field, const std::string& text, int q, uint64_t frame) {
  Turn lock(*this);
  Key key{&field, q, text};
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    it->second.used = frame;
    return it->second;
  }
  Laid l = layOut(field.style, field.box, text, q);
  l.used = frame;
  return cache_.emplace(std::move(key), l).first->second;
}

bool TextCache::has(const rt::Symbol& field, const std::string& text, int q, uint64_t frame) {
  Turn lock(*this);
  auto it = cache_.find(Key{&field, q, text});
  if (it == cache_.end()) return false;
  it->second.used = frame;
  return true;
}

Laid TextCache::layOut(const rt::TextStyle& st, const rt::Rect& box, const std::string& text, int q) {
  PangoLayout* lay = pango_layout_new(ctx_[q * 2 + (st.rtl ? 1 : 0)]);
  pango_layout_set_auto_dir(lay, FALSE);  // the style says which way it reads
  PangoFontDescription* fd = pango_font_description_new();
  pango_font_description_set_family(fd, families(st).c_str());
  pango_font_description_set_absolute_size(fd, std::max(1.0, st.size) * PANGO_SCALE);
  pango_font_description_set_weight(fd, st.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(lay, fd);
  pango_font_description_free(fd);

  double w = box.empty ? 0 : std::max(1.0, box.width() - 2 * kGutter);
  if (w > 0) {
    pango_layout_set_width(lay, int(w * PANGO_SCALE));
    pango_layout_set_wrap(lay, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_alignment(lay, st.align == rt::Align::Center  ? PANGO_ALIGN_CENTER
                                  : st.align == rt::Align::Right ? PANGO_ALIGN_RIGHT
                                                                 : PANGO_ALIGN_LEFT);
  std::string t = text;
  std::replace(t.begin(), t.end(), '\r', '\n');  // scripts break lines with \r
  pango_layout_set_text(lay, t.data(), int(t.size()));

  Laid l;
  l.layout = lay;
  l.x = (box.empty ? 0 : box.xmin) + kGutter;
  l.y = (box.empty ? 0 : box.ymin) + kGutter;
  PangoRectangle ink, logical;
  pango_layout_get_extents(lay, &ink, &logical);
  if (ink.width > 0 && ink.height > 0) {
    double s = 1.0 / PANGO_SCALE;
    l.ink =
        rt::Rect::of(l.x + ink.x * s, l.x + (ink.x + ink.width) * s, l.y + ink.y * s, l.y + (ink.y + ink.height) * s);
  }
  return l;
}

void TextCache::sweep(uint64_t frame) {
  Turn lock(*this);
  if (cache_.size() < 64) return;
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.used + 30 < frame) {
      g_object_unref(it->second.layout);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextCache::clear() {
  Turn lock(*this);
  for (auto& [key, laid] : cache_) g_object_unref(laid.layout);
  cache_.clear();
}

void TextCache::show(cairo_t* cr, const rt::Symbol& field, const Laid& laid, double alpha) {
  Turn lock(*this);
  uint32_t c = field.style.color;
  cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, alpha);
  cairo_move_to(cr, laid.x, laid.y);
  pango_cairo_show_layout(cr, laid.layout);
  cairo_new_path(cr);
}

}  // namespace render
