// The cairo renderer of the display list, shared by the window and the
// headless screenshot.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>

#include "runtime/player.h"

namespace render {

// How the player likes the picture. None of it reaches the game's state.
struct Style {
  int quality = -1;  // anti-aliasing: 0 none, 1 fast, 2 good; -1 follows the game's _quality
  // Flash drawings at most kFlashAlpha opaque and at most kFlashesPerSecond
  // times a second: a flash that starts sooner after the last one is not
  // shown until it has gone and come back.
  bool reducedFlashing = false;
};
constexpr double kFlashAlpha = 0.25;
constexpr double kBlinkFloor = 0.5;  // a blinking clip never fainter than this
constexpr int kFlashesPerSecond = 3;

// Has the process's allocator map each block as big as a picture or a
// layer on its own, given back to the system when freed. In glibc's heaps,
// a freed picture would stay resident among the small blocks around it,
// and the next screen's pictures (made while the last ones are still kept)
// would come on top. Once; the window does it after its first frame, which
// this would delay.
void mapBigBlocksApart();

// What a caller of Renderer::prepare keeps back of a frame's spare time, so
// that preparing seldom makes the frame late (its first picture is made
// whatever the budget).
constexpr double kSpareMarginMs = 3;

// A frame that has taken this long is a heavy one (a glow over the stage, a
// portal's swirls turning over a dimmed stage, at 4K), and the rest of it is
// shared out to threads so that it stays within 16 ms; a light one stays on
// one thread, as sharing costs some of a core (4K, stage 2: 31 % of a core
// on one thread, 37 % shared throughout).
constexpr double kShareAfterMs = 6;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Parses every drawing's SVG under artDir once (drawings named by the
  // library's symbols). False with "file: reason" in err.
  bool load(const rt::Library& lib, const std::string& artDir, std::string& err);
  // The same in two halves, for start-up: parsing goes on in the background
  // while the first pictures draw, which parse what they need at once. The
  // second half waits for the rest and tells the first broken file.
  void startLoading(const rt::Library& lib, const std::string& artDir);
  bool finishLoading(std::string& err);
  // What is under the stage as it is drawn: what cr's target holds there,
  // or black, which the renderer puts only where no opaque drawing covers
  // the whole stage (at 4K a fill of the stage is a few ms a frame).
  enum class Under { Kept, Black };
  // Draws the player's display list into cr. The caller has set cr's matrix
  // so that user space is stage pixels (550 x 450) and clipped to the stage;
  // pixelScale is output pixels per stage pixel (for caches and hinting).
  void draw(rt::Player& player, cairo_t* cr, double pixelScale, Under under = Under::Kept);
  void setStyle(const Style& style);
  // Exact: every drawing drawn from its vectors and every text laid out
  // afresh, nothing kept from one frame to the next. The picture is then a
  // function of the frame alone: what the caches are held to, and how a
  // screenshot is drawn.
  void setExact(bool exact);
  // For the spare time after a frame is shown: pictures what that frame left
  // unpainted under an opaque cover, what the next frame brings
  // (Player::upcoming: a new screen's backdrop, ground and carriers, an
  // explosion's next picture, a tweened glow's next size) and what the frame
  // only borrowed (a phase met again, a turned angle come back, a drawing
  // come to rest), at the size of the last frame drawn, so that it is copied
  // rather than rasterised when it comes. Once it has been called, frames
  // leave such pictures to it. Makes pictures for about budgetMs (at least
  // one when any is missing); true when some are left for the next call.
  // What is made is kept while this is called.
  bool prepare(rt::Player& player, double budgetMs);
  // Threads that share a frame's big copies and blends with the caller, by
  // rows, once the frame has taken afterMs: by default one fewer than the
  // machine's cores, at most three; 0 draws on the caller alone. The
  // picture is the same whatever the number.
  void setHelpers(int helpers, double afterMs = kShareAfterMs);
  // Stops finding fonts in the background, which the first frame starts.
  void stopWarming();
  // How many pictures are kept, for measuring the caches.
  size_t picturesKept() const;
  // And the bytes they take.
  size_t pictureBytes() const;
  // How many drawings the last frame drew from their vectors (no picture
  // kept at their exact size, angle and phase).
  size_t vectorsDrawn() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Paints black the pixels of cr's w x h output that the device rectangle
// x0..x1, y0..y1 (the stage) does not wholly cover: the bars round a
// letterboxed stage, and its rim of part-covered pixels.
void paintBars(cairo_t* cr, int w, int h, double x0, double y0, double x1, double y1);

// Draws the stage into the whole of an image surface on black, centred at
// the largest scale that fits, as a window shows it: how the benchmarks and
// tests draw an output of any size. The scale is returned.
double drawLetterboxed(Renderer& r, rt::Player& player, cairo_surface_t* out);

// Draws the player's current picture at 550 x 450 and writes it as a PNG.
// The SVG drawings under artDir are parsed on first use only, so a headless
// run that takes no screenshot rasterises nothing. False with a one-line
// reason in err when it cannot.
bool writeScreenshot(const rt::Library& lib, rt::Player& player, const std::string& artDir, const std::string& pngPath,
                     std::string& err, const Style& style = {});

}  // namespace render
