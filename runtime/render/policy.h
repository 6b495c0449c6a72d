// What the renderer keeps of its drawings as pictures, and when it makes
// them: every limit and every rule in one place, read top to bottom.
//
// A drawing is rasterised once at its exact size, angle and quarter-pixel
// phase on the output and copied from then on, because replaying the
// vectors of an outlined shape costs far more than copying its pixels and
// most drawings only move from frame to frame. What is not worth keeping
// (a drawing seen once, spinning, growing) is drawn from an upright picture
// near its size, turned or scaled while copying, or as vectors.
//
// Limits that are about the output are in stage areas (the stage's size in
// output pixels), so that the same drawings are kept at 550 x 450 and at
// 3840 x 2160; limits that are about the machine (memory, the time to make
// one picture) are absolute.
#pragma once

#include <cstddef>
#include <cstdint>

namespace render::policy {

// ---- Limits ----------------------------------------------------------------

// One picture may be this many stage areas before only its part in the
// stage is kept: the tallest drawing of the game (2.75 stage areas) stays
// whole, so that one scrolling by is made once for each phase, not at every
// step, while one far bigger than the stage is kept only where it shows.
constexpr double kWholeStages = 3.4;
// The part of a picture cut to the stage reaches this far past it, in stage
// pixels, so that the stage shaking after a hit still finds it.
constexpr double kCutMarginStage = 13;
// Memory for all pictures together, in bytes, and what an overflow trims it
// to, the least recently used first.
constexpr size_t kBudgetBytes = size_t(160) << 20;
constexpr size_t kTrimmedBytes = kBudgetBytes / 4 * 3;

// ---- Keeping ---------------------------------------------------------------

// A picture unused this many frames (three seconds) is forgotten.
constexpr uint64_t kIdleFrames = 90;
// A picture as big as this, in output pixels, costs most of a frame's time
// to make (a glow over the stage is tens of ms at full HD) and comes back
// with the next hit or beam: kept unused for ten seconds while the screen it
// was used on lasts. A quarter pixel does not show on it either, so it is
// always lent from another phase rather than made again.
constexpr double kBigPixels = 400.0 * 400.0;
constexpr uint64_t kBigIdleFrames = 300;
// How often, in frames, unused pictures are looked for.
constexpr uint64_t kSweepEvery = 30;

// ---- Making ----------------------------------------------------------------

// A turned picture is worth making only for an angle met again within this
// many frames, at least twice: one turning all the way round would make a
// picture every frame and use it once.
constexpr uint64_t kTurnedReturn = 40;
constexpr int kTurnedSightings = 2;
// Upright pictures to turn or scale from come in this many sizes per
// doubling, so that one serves every angle and a few frames of growth and
// is only ever shrunk (by at most 16 %).
constexpr double kSizeSteps = 4;
// Spare time given between frames holds for this many frames: after a
// second without it (frames too slow to leave any) everything is made in
// the frame again.
constexpr uint64_t kSpareLapse = 30;

// ---- Copying ---------------------------------------------------------------

// Only a picture this big on each side is looked over for an opaque or
// blank inside (copied, or skipped, rather than blended).
constexpr int kCoreMinSide = 64;
// Below this alpha (of 255) a turned picture's filtering shows by at most a
// level or two of colour: it is turned the cheap way.
constexpr double kFaintAlpha = 8;

// ---- Decisions ---------------------------------------------------------------

// How a frame asks for a drawing's picture: made the second time its shape
// is seen (Again), the first time (First), or only lent when one is kept
// (Never); Spare is First, except that while spare time is given a picture
// not kept is noted for it and the caller draws a stand-in.
enum class Make { Again, First, Never, Spare };

// What a frame asks for: a drawing growing or shrinking only takes a
// picture kept at its size (a glow breathing in and out meets each size
// twice, and would make a picture every frame); with spare time, what is
// missing waits for it; else an upright drawing is pictured at once, which
// costs about what its vectors would, and a turned one once it comes back.
constexpr Make askFor(bool upright, bool resizing, bool spare) {
  if (resizing) return Make::Never;
  if (spare) return Make::Spare;
  return upright ? Make::First : Make::Again;
}

// What is known of a drawing whose picture is not kept at its exact key.
struct Miss {
  Make make = Make::Again;
  bool upright = true;
  bool firstOfShape = true;    // its size and angle not seen lately, at any phase
  int shapeSightings = 0;      // earlier sightings of them
  uint64_t sinceShape = 0;     // frames since the last
  bool firstOfPhase = true;    // its quarter-pixel phase not seen lately
  bool nearPhaseKept = false;  // a picture of it is kept at another phase
  bool big = false;            // more than kBigPixels
  bool spare = false;          // spare time is being given
};

enum class Answer {
  Vectors,      // drawn from its vectors (or the caller's stand-in)
  Lend,         // the picture at the nearest phase, at the nearest whole pixel
  LendAndWant,  // that, and its own made in spare time
  Want,         // nothing now; made in spare time
  Make,         // made now and kept
};

constexpr Answer decide(const Miss& m) {
  // A shape seen once would only fill the cache (a drawing spinning or
  // growing), unless the caller knows it is held.
  if (m.make == Make::Never) return Answer::Vectors;
  if (m.firstOfShape && m.make != Make::First && m.make != Make::Spare) return Answer::Vectors;
  // A phase met for the first time borrows the nearest kept one, and is
  // made only when met again: a shaking stage would otherwise make every
  // drawing at fresh phases frame after frame. A big one is always lent.
  if (m.upright && m.nearPhaseKept && (m.firstOfPhase || m.big || m.spare))
    return m.firstOfPhase || m.big ? Answer::Lend : Answer::LendAndWant;
  // A turned picture only for an angle that keeps coming back (held still,
  // or a short loop like the portal's swirl).
  if (!m.upright && (m.shapeSightings < kTurnedSightings || m.sinceShape > kTurnedReturn)) return Answer::Vectors;
  if (m.make == Make::Spare && m.spare) return Answer::Want;
  return Answer::Make;
}

// Whether a picture of `pixels` output pixels may be kept whole on an
// output whose stage is `stagePixels`; past that only its part in the
// stage is kept.
constexpr bool keptWhole(double pixels, double stagePixels) { return pixels <= kWholeStages * stagePixels; }

}  // namespace render::policy
