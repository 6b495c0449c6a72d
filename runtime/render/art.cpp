#include "runtime/render/art.h"

#include <librsvg/rsvg.h>

#include <fstream>
#include <iterator>
#include <regex>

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

// librsvg draws an element's `opacity` as a group of its own, a layer as
// large as everything drawn, which makes a backdrop strewn with faint stars
// a hundred times dearer than its shapes. A lone shape with one paint looks
// the same with that paint's own opacity, so those are rewritten; anything
// styled, clipped, masked or painted twice keeps its group.
std::string flattenOpacity(const std::string& svg) {
  static const std::regex kShape(R"re(<(circle|ellipse|rect|path|polygon|polyline|line)\b([^<>]*?)/>)re");
  static const std::regex kOpacity(R"re(\sopacity="([^"]*)")re");
  static const std::regex kBlocker(
      R"re(\s(style|class|fill-opacity|stroke-opacity|filter|mask|clip-path|marker[a-z-]*)=)re");
  static const std::regex kFill(R"re(\sfill="([^"]*)")re");
  static const std::regex kStroke(R"re(\sstroke="([^"]*)")re");
  std::string out;
  out.reserve(svg.size());
  auto last = svg.cbegin();
  for (std::sregex_iterator it(svg.begin(), svg.end(), kShape), end; it != end; ++it) {
    const std::smatch& m = *it;
    std::string attrs = m[2].str();
    std::smatch op, fill, stroke;
    std::string with;
    if (std::regex_search(attrs, op, kOpacity) && !std::regex_search(attrs, kBlocker)) {
      bool hasFill = !(std::regex_search(attrs, fill, kFill) && fill[1] == "none");
      bool hasStroke = std::regex_search(attrs, stroke, kStroke) && stroke[1] != "none";
      const char* paint = hasFill && !hasStroke   ? " fill-opacity=\""
                          : !hasFill && hasStroke ? " stroke-opacity=\""
                                                  : nullptr;
      if (paint) with = op.prefix().str() + paint + op[1].str() + "\"" + op.suffix().str();
    }
    out.append(last, m[0].first);
    if (with.empty())
      out.append(m[0].first, m[0].second);
    else
      out += "<" + m[1].str() + with + "/>";
    last = m[0].second;
  }
  out.append(last, svg.cend());
  return out;
}

Art::~Art() {
  if (smooth) cairo_surface_destroy(smooth);
  if (crisp) cairo_surface_destroy(crisp);
}

bool Art::load(const std::string& path, std::string& err) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    err = path + ": cannot be read";
    return false;
  }
  std::string data = flattenOpacity(std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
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
  std::string why;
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
  if (!smooth || !crisp) {
    err = path + ": " + (why.empty() ? std::string("cannot be drawn") : why);
    return false;
  }
  return true;
}

}  // namespace render
