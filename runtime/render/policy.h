// What the renderer keeps of its drawings as pictures, and when it makes
// them: every limit and every rule in one place, read top to bottom.
//
// A drawing is rasterised once at its exact size, angle and phase on the
// output and copied from then on, because replaying the vectors of an
// outlined shape costs far more than copying its pixels and most drawings
// only move from frame to frame. A picture is only ever copied where it is
// exact: at the size, angle and phase it was made at, shifted by whole
// pixels. What is not kept at that key is drawn from its vectors, and made
// then, in spare time, or never.
//
// Limits that are about the output are in stage areas (the stage's size in
// output pixels), so that the same drawings are kept at 550 x 450 and at
// 3840 x 2160; limits that are about the machine (memory) are absolute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/geometry.h"

namespace render::policy {

// ---- The drawing rule --------------------------------------------------------

// A pictured drawing (not a solid, whose rectangles are filled exactly
// anywhere) stands on a grid of a quarter output pixel: its translation on
// the output is rounded to it, drawn from vectors or copied alike. So a
// picture made at one of the 16 phases is, copied at any whole pixel, what
// the vectors draw there; a quarter pixel (an eighth at most off where the
// drawing would be) does not show in motion.
constexpr int kPhases = 4;  // per pixel, each way, at most
// From twice the stage's size on, an output pixel is half a stage pixel or
// less, finer than the drawings' own detail: there they stand on whole
// pixels, and one moving at any speed keeps a single picture rather than
// one for each of 16 phases, each as costly to make as the stage is big.
constexpr double kWholePixelsFrom = 2;
constexpr int phasesAt(double stageScale) { return stageScale >= kWholePixelsFrom ? 1 : kPhases; }

// The stage itself is placed on whole output pixels: `base` (stage to
// output) moved by less than half a pixel so that the stage's own origin,
// at (x, y) in it (where a shake puts it), falls on a whole pixel. A stage
// shaken by 3 pixels at 2.4 times its size then moves every drawing by 7
// whole pixels, to the phases it had at rest, rather than by 7.2 to new ones.
rt::Matrix stageOnPixels(const rt::Matrix& base, double x, double y);

// The translation t of a drawing on the output, on that grid of `phases`
// steps a pixel; t as it is when it is not a finite, sane number (such a
// drawing is drawn from its vectors, as the caller would anyway).
double onGrid(double t, int phases);

// The linear part of its matrix (its size and angle) stands on a grid of
// 2^-24 too, far below what shows (a ten-thousandth of a pixel across the
// biggest drawing), so that a matrix foreseen for the next frame (below)
// meets the one that frame works out to the last bit.
double onLinearGrid(double v);

// Where a drawing's picture stands on the output: its translation in whole
// pixels and a phase, and the picture's pixels from that whole pixel.
struct Extent {
  long long ix = 0, iy = 0;
  int px = 0, py = 0;                  // 0 to the output's phases - 1
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the picture, x1 and y1 past its end
  // Only its part in the clip is kept (x0... are that part, and a margin);
  // any part at the same phase that holds need0... serves.
  bool cut = false;
  int need0x = 0, need0y = 0, need1x = 0, need1y = 0;
};

// The output a frame is drawn on.
struct Output {
  double stagePixels = 550.0 * 450.0;  // the stage's area in output pixels
  double stageScale = 1;               // output pixels a stage pixel
  int phases = phasesAt(stageScale);   // grid steps a pixel, each way
};

// ---- Limits ----------------------------------------------------------------

// One picture may be this many stage areas before only its part in the
// stage is kept: the tallest drawing of the game (2.75 stage areas) stays
// whole, so that one scrolling by is made once for each phase, not at every
// step, while one far bigger than the stage is kept only where it shows.
constexpr double kWholeStages = 3.4;
// The part of a picture cut to the stage reaches this far past it, in stage
// pixels, so that the stage shaking after a hit still finds it.
constexpr double kCutMarginStage = 13;

// Whether a picture of `pixels` output pixels may be kept whole on an
// output whose stage is `stagePixels`; past that only its part in the
// stage is kept.
constexpr bool keptWhole(double pixels, double stagePixels) { return pixels <= kWholeStages * stagePixels; }

// The extent of a drawing of viewBox `box` under device matrix m, on the
// grid, with a pixel round for the anti-aliased edge; cut to the clip (and
// its margin) when too big to keep whole. False when it cannot be pictured
// (nothing to draw, a matrix not finite or far off, out of the clip).
bool extentOf(const rt::Rect& box, const rt::Matrix& m, const rt::Rect& clip, const Output& out, Extent& e);

// ---- Keeping ---------------------------------------------------------------

// A picture unused this many frames (three seconds) is forgotten.
constexpr uint64_t kIdleFrames = 90;
// A picture past a tenth of the stage's area (400 x 400 pixels at full
// HD) costs most of a frame's time to make (a glow over the stage is tens
// of ms there) and comes back with the next hit or beam: kept unused for
// ten seconds while the screen it was used on lasts.
constexpr double kBigStages = 0.1;
constexpr uint64_t kBigIdleFrames = 300;

constexpr bool big(double pixels, const Output& out) { return pixels > kBigStages * out.stagePixels; }
// How often, in frames, unused pictures are looked for.
constexpr uint64_t kSweepEvery = 30;

constexpr bool sweepsAt(uint64_t frame) { return frame % kSweepEvery == 0; }

// Whether a picture last used at `used` is forgotten at `frame`; a big one
// lasts longer while the screen it was used on (begun at `screenSince`)
// lasts. One not used on the screen on is left behind with its screen once
// that screen's first frame is drawn: it would otherwise stay three seconds
// into the next, whose own pictures are being made then (a backdrop at
// full HD is 6 MB, at 4K 22 MB).
constexpr bool forgotten(uint64_t used, bool big, uint64_t frame, uint64_t screenSince) {
  if (used < screenSince && frame > screenSince) return true;
  return used + (big && used >= screenSince ? kBigIdleFrames : kIdleFrames) < frame;
}

// Sightings of what is not kept, and frames' sizes, go as pictures do.
constexpr bool stale(uint64_t last, uint64_t frame) { return last + kIdleFrames < frame; }

// ---- Making ----------------------------------------------------------------

// A turned picture is worth making only for an angle met again within this
// many frames, at least twice: one turning all the way round would make a
// picture every frame and use it once.
constexpr uint64_t kTurnedReturn = 40;
constexpr int kTurnedSightings = 2;
// Spare time given between frames holds for this many frames: after a
// second without it (frames too slow to leave any) everything is made in
// the frame again.
constexpr uint64_t kSpareLapse = 30;

constexpr bool spareGiven(uint64_t spareAt, uint64_t frame) { return spareAt && frame <= spareAt + kSpareLapse; }

// Spare time after a frame: the first picture missing is made whatever the
// budget (a screen still to come would otherwise never be made ahead on a
// slow machine), the rest while it lasts.
constexpr bool affords(bool madeOne, double spentMs, double budgetMs) { return !madeOne || spentMs < budgetMs; }

// ---- Ahead -------------------------------------------------------------------

// A drawing that moved, turned or grew over its last frames (a carrier
// spinning as it swings, a strip scrolling past a quarter-pixel phase each
// frame) is pictured in spare time where it will be next if it keeps on
// alike. Its size and angle change by last frame's change, and that change
// changes as it did the frame before: a spin winding up turns a degree
// more each frame, one winding down two less, and one at its top speed as
// much as last frame. Only one that has just begun or ceased to turn goes
// on as it did last frame. The changes are taken in the drawing's own
// terms (the last linear part times the one before's inverse), so that
// they hold inside a mirrored or squashed parent and meet the frame's own
// matrix on its grid, as a guess must to be copied. Its translation goes
// along the cubic through its last four places (a swing's sway is then off
// by a few thousandths of a pixel), or fewer when it has fewer; and, where
// that falls elsewhere, along the line through its last two (one that has
// just turned back at the end of its patrol). `last` is where it was, the
// last frame first; under a flash that hides the stage for a frame it goes
// on being noted. Returns how many places it may be at, in `next`: none
// for one held still (its picture is already there) or not worth guessing
// (not finite, far off). A guess that misses costs the spare time it took.
int nextOf(const std::vector<rt::Matrix>& last, rt::Matrix (&next)[2], int phases);
// A drawing told to come where another stands now (a wreck in place of its
// spinning carrier) is guessed along that one's last places, after its own:
// it goes on as the one it replaces moved. Not one told for a frame a
// script foresaw, later than the next (a carrier's blades, ten frames
// ahead): the other will have moved on by then, and each guess would be a
// picture of a spinning drawing made for nothing.
// A picture made ahead, on such a guess or for a drawing the next frame is
// told to place, is on trial: not copied in two frames (a spinning
// drawing's angle met once, a step of a zoom) it is forgotten this many
// frames after its use; one copied twice (a strip's phase met again, a
// drawing come to stay) is kept as any other.
constexpr uint64_t kTrialIdle = 4;
constexpr bool trialForgotten(uint64_t used, int framesUsed, uint64_t frame) {
  return framesUsed < 2 && used + kTrialIdle < frame;
}

// ---- Memory ----------------------------------------------------------------

// Memory for all pictures together, in bytes (a limit of the machine's,
// so absolute). What a screen keeps using may take more (below): the
// budget is what its pictures kept for later, made ahead or unused lately,
// give way to. A stage's steady set at 3840 x 2160 with the next screen
// told ahead is some 100 MB, the flight's 130: a budget below that makes a
// stage at 4K draw twice as slowly, its movers' guesses finding no room.
constexpr size_t kBudgetBytes = size_t(160) << 20;

// A kept picture as the budget sees it.
struct Held {
  uint64_t used = 0;    // the last frame it was looked up in
  uint64_t madeAt = 0;  // the frame it was made in (or ahead of)
  uint64_t order = 0;   // the order it was made in, among all
  int framesUsed = 0;   // frames it was copied in
  bool ahead = false;   // made for a frame to come, not for one drawn
  size_t bytes = 0;
};

// What a kept picture stands for when memory is short: one of a screen
// left behind; one made ahead for a frame that has not come yet (a guess,
// or the next screen told while this one lasts); one the screen on has
// copied.
enum class Standing { LeftBehind, Untried, Copied };

constexpr Standing standingOf(const Held& h, uint64_t screenSince) {
  if (h.used < screenSince) return Standing::LeftBehind;
  if (h.ahead && h.framesUsed == 0) return Standing::Untried;
  return Standing::Copied;
}

// What was copied within the last second is the screen's steady set (its
// backdrop, the sprites of an animation cycle, a strip scrolling by at
// 4K): it never goes for the budget, or the screen would make it again and
// again.
constexpr uint64_t kInUseFrames = 30;

// Whether `h` may go to make room, at `frame`, for a picture made for a
// drawing the frame shows (forNow), or ahead of it. What is left behind
// goes for any once the new screen's first frame is drawn (that frame may
// yet use it); what the screen uses, for none. What is untried goes only
// for what a frame shows, and not in the frame it was made for: two told
// ahead that do not fit together would otherwise push each other out every
// frame.
constexpr bool mayGo(const Held& h, bool forNow, uint64_t frame, uint64_t screenSince) {
  switch (standingOf(h, screenSince)) {
    case Standing::LeftBehind: return frame > screenSince || h.used + kInUseFrames < frame;
    case Standing::Untried: return forNow && h.madeAt + 1 < frame;
    case Standing::Copied: return h.used + kInUseFrames < frame;
  }
  return false;
}

// Whether `a` goes before `b` when memory is short: the least recently
// used (so what is left behind, and what the screen on has not used lately
// before the next screen told ahead, which is looked up every frame), then
// the bigger, the older. Nothing is left to the order pictures happen to be
// kept in, so the same frames keep the same pictures.
constexpr bool goesBefore(const Held& a, const Held& b) {
  if (a.used != b.used) return a.used < b.used;
  if (a.bytes != b.bytes) return a.bytes > b.bytes;
  return a.order < b.order;
}

// ---- Copying ---------------------------------------------------------------

// Only a picture this big on each side is looked over for an opaque or
// blank inside (copied, or skipped, rather than blended).
constexpr int kCoreMinSide = 64;

// ---- Layers ------------------------------------------------------------------

// cairo replays a drawing drawn from its vectors onto a layer of its own
// as big as it shows, then blends that: for a glow over the stage at
// 3840 x 2160 it is 22 MB more for that moment. One whose layer would be
// bigger than this is drawn in bands of rows, one after another, each on
// its own layer; a band's pixels are those the whole would have.
constexpr size_t kLayerBytes = size_t(4) << 20;

// How many bands a drawing from its vectors showing over `pixels` output
// pixels is drawn in.
constexpr int layerBands(size_t pixels) { return int((pixels * 4 + kLayerBytes - 1) / kLayerBytes); }

// ---- Decisions ---------------------------------------------------------------

// How a frame asks for a drawing's picture: made the second time its shape
// is seen (Again), the first time (First: known to be held, or told ahead
// that it comes), or only given when kept (Never); Spare is First, except
// that while spare time is given one not kept is made there, its vectors
// drawn meanwhile.
enum class Make { Again, First, Never, Spare };

// What a frame asks for: a drawing growing or shrinking only takes a
// picture kept at its exact size (made ahead, when its size was told); a
// glow breathing in and out meets each size twice, and would make a
// picture every frame. With spare time, what is missing waits for it;
// else an upright drawing is pictured at once, which costs about what its
// vectors would, and a turned one once its angle comes back.
constexpr Make askFor(bool upright, bool resizing, bool spare) {
  if (resizing) return Make::Never;
  if (spare) return Make::Spare;
  return upright ? Make::First : Make::Again;
}

// What is known of a drawing whose picture is not kept at its exact key.
struct Miss {
  Make make = Make::Again;
  bool upright = true;
  bool firstOfShape = true;  // its size and angle not seen lately, at any phase
  int shapeSightings = 0;    // earlier sightings of them
  uint64_t sinceShape = 0;   // frames since the last
  bool spare = false;        // spare time is being given
};

enum class Answer {
  Vectors,  // drawn from its vectors, nothing kept
  Want,     // drawn from its vectors, and made in spare time
  Make,     // made now and kept
};

constexpr Answer decide(const Miss& m) {
  if (m.make == Make::Never) return Answer::Vectors;
  // What the caller knows is held or coming is made.
  if (m.make == Make::First) return Answer::Make;
  // A shape seen once would only fill the cache (a drawing spinning or
  // growing), unless spare time is to make it.
  if (m.firstOfShape && m.make != Make::Spare) return Answer::Vectors;
  // A turned picture only for an angle that keeps coming back (held still,
  // or a short loop like the portal's swirl).
  if (!m.upright && (m.shapeSightings < kTurnedSightings || m.sinceShape > kTurnedReturn)) return Answer::Vectors;
  return m.make == Make::Spare && m.spare ? Answer::Want : Answer::Make;
}

// Whether the picture of the topmost drawing that covers the whole clip may
// hide all before it: one drawn as it is made (no softened flash, no tint,
// upright, fully opaque where it is), which only its picture can then tell.
constexpr bool mayCover(bool upright, bool tinted, bool softened, double heldAlpha) {
  return upright && !tinted && !softened && heldAlpha >= 1;
}

}  // namespace render::policy
