// mkicon: renders the game's SVG icon as the PNG sizes a desktop menu asks
// for, into OUTDIR/NxN/apps/NAME.png (the hicolor theme's layout).
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Loads one SVG, then for each size argument draws it on a fresh square cairo surface, creates the
// directories and writes the PNG. The first failure ends the loop, leaving sizes already written
// in place. The exit code is 2 for bad arguments and 1 for reading, drawing or writing failures.
bool makeDirs(const std::string& p) {
  // Starts at 1 so a leading slash never yields an empty path; "out/48x48/apps" makes "out",
  // "out/48x48", then the whole.
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '/') continue;
    std::string part = p.substr(0, i);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: mkicon ICON.svg OUTDIR SIZE...\n";
    return 2;
  }
  const std::string svg = argv[1], out = argv[2];
  GError* e = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(svg.c_str(), &e);
  if (!h) {
    std::cerr << "mkicon: " << svg << ": " << (e ? e->message : "cannot be read") << "\n";
    if (e) g_error_free(e);
    return 1;
  }
  // With no slash, npos + 1 wraps to 0 and keeps the whole string.
  std::string name = svg.substr(svg.find_last_of('/') + 1);
  name = name.substr(0, name.rfind('.'));
  int rc = 0;
  for (int i = 3; i < argc && rc == 0; ++i) {
    int n = std::atoi(argv[i]);
    // atoi gives 0 for text that isn't a number, so that is refused here too.
    if (n <= 0 || n > 4096) {
      std::cerr << "mkicon: bad size " << argv[i] << "\n";
      rc = 2;
      break;
    }
    std::string dir = out + "/" + std::to_string(n) + "x" + std::to_string(n) + "/apps";
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n);
    cairo_t* cr = cairo_create(s);
    RsvgRectangle vp{0, 0, double(n), double(n)};
    if (!rsvg_handle_render_document(h, cr, &vp, &e)) {
      std::cerr << "mkicon: " << svg << ": " << (e ? e->message : "cannot be drawn") << "\n";
      if (e) g_clear_error(&e);
      rc = 1;
    }
    cairo_destroy(cr);
    std::string png = dir + "/" + name + ".png";
    // After a failed drawing, rc skips this step, so no directory or blank PNG is made.
    if (rc == 0 && (!makeDirs(dir) || cairo_surface_write_to_png(s, png.c_str()) != CAIRO_STATUS_SUCCESS)) {
      std::cerr << "mkicon: cannot write " << png << "\n";
      rc = 1;
    }
    cairo_surface_destroy(s);
  }
  g_object_unref(h);
  return rc;
}
