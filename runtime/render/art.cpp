#include "runtime/render/art.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <string_view>

#include "runtime/files.h"

namespace render {

namespace {

std::string oneLine(const char* msg) {
  std::string s = msg ? msg : "unknown error";
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Replays the parsed document into a recording bounded by its viewBox, so
// that the registration point is the recording's origin.
cairo_surface_t* record(RsvgHandle* h, const rt::Rect& box, std::string& why) {
  cairo_rectangle_t ext{box.xmin, box.ymin, box.width(), box.height()};
  cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &ext);
  cairo_t* cr = cairo_create(rec);
  RsvgRectangle vp{box.xmin, box.ymin, box.width(), box.height()};
  GError* e = nullptr;
  bool ok = rsvg_handle_render_document(h, cr, &vp, &e);
  if (ok && cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    ok = false;
    why = cairo_status_to_string(cairo_status(cr));
  }
  cairo_destroy(cr);
  if (!ok) {
    if (e) why = oneLine(e->message);
    if (e) g_error_free(e);
    cairo_surface_destroy(rec);
    return nullptr;
  }
  return rec;
}

}  // namespace

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where the first ` NAME="value"` in a tag's attributes starts (at the space
// before the name), with the value; npos when there is none.
size_t findAttr(std::string_view attrs, std::string_view name, std::string_view& value) {
  for (size_t at = attrs.find(name); at != std::string_view::npos; at = attrs.find(name, at + 1)) {
    const size_t q = at + name.size();
    if (at == 0 || !space(attrs[at - 1]) || attrs.compare(q, 2, "=\"") != 0) continue;
    const size_t end = attrs.find('"', q + 2);
    if (end == std::string_view::npos) return std::string_view::npos;
    value = attrs.substr(q + 2, end - q - 2);
    return at - 1;
  }
  return std::string_view::npos;
}

// Whether any attribute keeps an element's opacity a group of its own.
bool blocksFlattening(std::string_view attrs) {
  static const std::string_view kNames[] = {"style",  "class", "fill-opacity", "stroke-opacity",
                                            "filter", "mask",  "clip-path"};
  for (size_t i = 1; i < attrs.size(); ++i) {
    if (!space(attrs[i - 1])) continue;
    std::string_view rest = attrs.substr(i);
    for (std::string_view n : kNames)
      if (rest.substr(0, n.size()) == n && rest.substr(n.size(), 1) == "=") return true;
    if (rest.substr(0, 6) == "marker") {
      size_t k = 6;
      while (k < rest.size() && ((rest[k] >= 'a' && rest[k] <= 'z') || rest[k] == '-')) ++k;
      if (rest.substr(k, 1) == "=") return true;
    }
  }
  return false;
}

}  // namespace

// librsvg draws an element's `opacity` as a group of its own, a layer as
// large as everything drawn, which makes a backdrop strewn with faint stars
// a hundred times dearer than its shapes. A lone shape with one paint looks
// the same with that paint's own opacity, so those are rewritten; anything
// styled, clipped, masked or painted twice keeps its group. A plain scan in
// one pass: a pattern with backtracking would recurse once per character of
// a long element, which a modded drawing may well hold.
std::string flattenOpacity(const std::string& svg) {
  static const std::string_view kShapes[] = {"circle", "ellipse", "rect", "path", "polygon", "polyline", "line"};
  const std::string_view all(svg);
  std::string out;
  out.reserve(svg.size());
  size_t copied = 0;
  for (size_t lt = all.find('<'); lt != std::string_view::npos; lt = all.find('<', lt + 1)) {
    std::string_view name;
    for (std::string_view n : kShapes)
      if (all.compare(lt + 1, n.size(), n) == 0 &&
          !(lt + 1 + n.size() < all.size() && wordChar(all[lt + 1 + n.size()])))
        name = n;
    if (name.empty()) continue;
    // Self-closed, with no other tag inside.
    const size_t from = lt + 1 + name.size(), end = all.find_first_of("<>", from);
    if (end == std::string_view::npos || all[end] != '>' || end == from || all[end - 1] != '/') continue;
    const std::string_view attrs = all.substr(from, end - 1 - from);
    std::string_view opacity, fill, stroke;
    const size_t op = findAttr(attrs, "opacity", opacity);
    if (op == std::string_view::npos || blocksFlattening(attrs)) continue;
    const bool hasFill = !(findAttr(attrs, "fill", fill) != std::string_view::npos && fill == "none");
    const bool hasStroke = findAttr(attrs, "stroke", stroke) != std::string_view::npos && stroke != "none";
    const char* paint = hasFill && !hasStroke   ? " fill-opacity=\""
                        : !hasFill && hasStroke ? " stroke-opacity=\""
                                                : nullptr;
    if (!paint) continue;
    const size_t opEnd = op + 1 + std::string_view("opacity=\"").size() + opacity.size() + 1;
    out.append(all.substr(copied, lt - copied));
    out += '<';
    out += name;
    out.append(attrs.substr(0, op));
    out += paint;
    out.append(opacity);
    out += '"';
    out.append(attrs.substr(opEnd));
    out += "/>";
    copied = end + 1;
    lt = end;
  }
  out.append(all.substr(copied));
  return out;
}

namespace {

// A plain number, as the whole of s: no unit, nothing after.
bool number(const std::string& s, double& v) {
  static const std::regex kNumber(R"re(\s*[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?\s*)re");
  if (!std::regex_match(s, kNumber)) return false;
  v = std::strtod(s.c_str(), nullptr);
  return std::isfinite(v);
}

// A tag's attributes, each once, all of them; false when anything else is
// there.
bool attributes(const std::string& text, std::map<std::string, std::string>& out) {
  static const std::regex kAttr(R"re(^\s+([A-Za-z_:][-A-Za-z0-9_:.]*)\s*=\s*"([^"<>]*)")re");
  std::smatch m;
  auto from = text.cbegin();
  while (std::regex_search(from, text.cend(), m, kAttr)) {
    if (!out.emplace(m[1].str(), m[2].str()).second) return false;
    from = m[0].second;
  }
  return std::all_of(from, text.cend(), [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; });
}

// "#rgb" or "#rrggbb".
bool plainColour(const std::string& s, uint32_t& rgb) {
  static const std::regex kHex("#([0-9a-fA-F]{3}|[0-9a-fA-F]{6})");
  std::smatch m;
  if (!std::regex_match(s, m, kHex)) return false;
  std::string h = m[1].str();
  if (h.size() == 3) h = {h[0], h[0], h[1], h[1], h[2], h[2]};
  rgb = uint32_t(std::strtoul(h.c_str(), nullptr, 16));
  return true;
}

// Absolute M, H, V, L and Z only, each subpath closed and an upright
// rectangle.
bool rectangles(const std::string& d, std::vector<Solid::Ring>& rings) {
  static const std::regex kToken(R"re(^[\s,]*([MHVLZ]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?))re");
  std::vector<std::string> tokens;
  std::smatch m;
  auto from = d.cbegin();
  while (std::regex_search(from, d.cend(), m, kToken)) {
    tokens.push_back(m[1].str());
    from = m[0].second;
  }
  if (!std::all_of(from, d.cend(), [](char c) { return c == ' ' || c == ',' || c == '\n' || c == '\t'; })) return false;
  size_t i = 0;
  auto num = [&](double& v) { return i < tokens.size() && number(tokens[i++], v); };
  while (i < tokens.size()) {
    std::vector<std::pair<double, double>> pts(1);
    if (tokens[i++] != "M" || !num(pts[0].first) || !num(pts[0].second)) return false;
    for (;;) {
      if (i >= tokens.size()) return false;  // left open
      const std::string c = tokens[i++];
      if (c == "Z") break;
      auto p = pts.back();
      bool ok = c == "H" ? num(p.first) : c == "V" ? num(p.second) : c == "L" && num(p.first) && num(p.second);
      if (!ok) return false;
      pts.push_back(p);
    }
    if (pts.size() == 5 && pts[4] == pts[0]) pts.pop_back();
    if (pts.size() != 4) return false;
    double area = 0;
    for (size_t k = 0; k < 4; ++k) {
      const auto &a = pts[k], &b = pts[(k + 1) % 4];
      // Edges upright and turning: a rectangle, not a line folded back.
      const auto& c = pts[(k + 2) % 4];
      const bool across = a.first != b.first, down = a.second != b.second;
      if (across == down || across == (b.first != c.first)) return false;
      area += a.first * b.second - b.first * a.second;
    }
    Solid::Ring ring{rt::Rect{}, area > 0};
    for (const auto& p : pts) ring.r.add(p.first, p.second);
    rings.push_back(ring);
  }
  return !rings.empty();
}

}  // namespace

bool solidOf(const std::string& svg, const rt::Rect& box, Solid& out) {
  out = Solid{};
  // The svg, a few shapes and its end, besides comments: most files are
  // told at a glance. A solid's file is small, and the patterns below are
  // never run on a long one.
  constexpr int kMostShapes = 8;
  constexpr size_t kMostBytes = 16 << 10;
  if (svg.size() > kMostBytes) return false;
  int opened = 0;
  for (size_t at = svg.find('<'); at != std::string::npos && opened <= kMostShapes + 2; at = svg.find('<', at + 1))
    if (svg.compare(at, 4, "<!--") != 0 && svg.compare(at, 2, "<?") != 0) ++opened;
  if (opened < 3 || opened > kMostShapes + 2) return false;
  // Comments and the XML declaration out.
  std::string text;
  for (size_t at = 0; at < svg.size();) {
    const bool comment = svg.compare(at, 4, "<!--") == 0, declaration = svg.compare(at, 5, "<?xml") == 0;
    if (!comment && !declaration) {
      text += svg[at++];
      continue;
    }
    const size_t end = svg.find(comment ? "-->" : "?>", at);
    if (end == std::string::npos) return false;
    at = end + (comment ? 3 : 2);
    text += ' ';
  }
  static const std::regex kTag(R"re(<(/?)([A-Za-z]+)([^<>]*?)(/?)>)re");
  std::vector<std::smatch> tags;
  auto from = text.cbegin();
  for (std::smatch m; std::regex_search(from, text.cend(), m, kTag); from = m[0].second) {
    if (!std::all_of(from, m[0].first, [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
      return false;  // text between tags
    tags.push_back(m);
  }
  const size_t n = tags.size();
  if (n < 3 || tags[0][2] != "svg" || tags[0][1] != "" || tags[0][4] != "" || tags[n - 1][1] != "/" ||
      tags[n - 1][2] != "svg" ||
      !std::all_of(from, text.cend(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
    return false;
  std::map<std::string, std::string> root;
  if (!attributes(tags[0][3].str(), root)) return false;
  for (auto& [k, v] : root)
    if (k != "xmlns" && k != "viewBox" && k != "width" && k != "height") return false;
  Solid s;
  for (size_t t = 1; t + 1 < n; ++t) {
    if (tags[t][1] != "" || tags[t][4] != "/") return false;
    std::map<std::string, std::string> shape;
    if (!attributes(tags[t][3].str(), shape)) return false;
    auto take = [&](const char* name, std::string& v) {
      auto it = shape.find(name);
      if (it == shape.end()) return false;
      v = it->second;
      shape.erase(it);
      return true;
    };
    const std::string kind = tags[t][2].str();
    Solid::Fill f;
    std::string v;
    // SVG's own defaults: filled black, the non-zero rule.
    if (take("fill", v) && !plainColour(v, f.colour)) return false;
    if (take("fill-opacity", v) && (!number(v, f.alpha) || f.alpha < 0 || f.alpha > 1)) return false;
    if (kind == "rect") {
      double x = 0, y = 0, w = 0, h = 0;
      if ((take("x", v) && !number(v, x)) || (take("y", v) && !number(v, y))) return false;
      if (!take("width", v) || !number(v, w) || !take("height", v) || !number(v, h) || !(w > 0) || !(h > 0))
        return false;
      f.rings.push_back({rt::Rect::of(x, x + w, y, y + h), true});
    } else if (kind == "path") {
      if (take("fill-rule", v)) {
        if (v != "evenodd" && v != "nonzero") return false;
        f.evenOdd = v == "evenodd";
      }
      if (!take("d", v) || !rectangles(v, f.rings)) return false;
    } else {
      return false;
    }
    if (!shape.empty()) return false;  // a stroke, a transform, a style…
    // Inside the viewBox: what lies past it would be cut off. librsvg reads
    // the viewBox less exactly than strtod does.
    constexpr double kSlack = 1e-3;
    for (const Solid::Ring& r : f.rings)
      if (r.r.xmin < box.xmin - kSlack || r.r.ymin < box.ymin - kSlack || r.r.xmax > box.xmax + kSlack ||
          r.r.ymax > box.ymax + kSlack)
        return false;
    s.fills.push_back(std::move(f));
  }
  if (s.fills.empty()) return false;
  out = std::move(s);
  return true;
}

Art::~Art() {
  if (smooth) cairo_surface_destroy(smooth);
  if (crisp) cairo_surface_destroy(crisp);
}

bool Art::load(const std::string& path, std::string& err) {
  std::string text, why;
  if (!rt::readRegularFile(path, rt::kMaxDrawingBytes, text, why)) {
    err = path + ": cannot be read: " + why;
    return false;
  }
  std::string data = flattenOpacity(text);
  GError* e = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(data.data()), data.size(), &e);
  if (!h) {
    err = path + ": " + (e ? oneLine(e->message) : std::string("not an SVG"));
    if (e) g_error_free(e);
    return false;
  }
  gboolean hasW, hasH, hasVb;
  RsvgLength w, hgt;
  RsvgRectangle vb;
  rsvg_handle_get_intrinsic_dimensions(h, &hasW, &w, &hasH, &hgt, &hasVb, &vb);
  if (!hasVb || !(vb.width > 0) || !(vb.height > 0)) {
    err = path + ": no usable viewBox";
    g_object_unref(h);
    return false;
  }
  box = rt::Rect::of(vb.x, vb.x + vb.width, vb.y, vb.y + vb.height);
  smooth = record(h, box, why);
  if (smooth) {
    // Author rules would beat a plain user rule; !important keeps LOW crisp.
    static const char kCrisp[] = "* { shape-rendering: crispEdges !important; }";
    if (!rsvg_handle_set_stylesheet(h, reinterpret_cast<const guint8*>(kCrisp), sizeof kCrisp - 1, &e)) {
      why = e ? oneLine(e->message) : "stylesheet refused";
      if (e) g_error_free(e);
    } else {
      crisp = record(h, box, why);
    }
  }
  g_object_unref(h);
  solidOf(data, box, solid);
  if (!smooth || !crisp) {
    err = path + ": " + (why.empty() ? std::string("cannot be drawn") : why);
    return false;
  }
  return true;
}

}  // namespace render
