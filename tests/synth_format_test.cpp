// The definition format: what it means (pitch, timing, loops, seeds) and how
// it reports mistakes (file and line).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "runtime/synth/synth.h"

namespace fs = std::filesystem;

namespace {

// Renders short sound definitions and checks the result by measurement: zero crossings for pitch,
// peak level for timing, whole sample buffers for seeds, and the error text for mistakes. Most
// tests pass their text straight from memory through the fixture; the folder on disk serves the
// includes and the calls that list or render by name. Each test gets that folder empty before its
// body runs and loses it afterwards.
class SynthFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps tests running in parallel processes out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("synth_format_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids get reused, so a folder left by a killed run could otherwise add stray files to
    // this test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Also runs after a failed ASSERT, which only returns from the test body.
  void TearDown() override { fs::remove_all(dir_); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call reads it.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::string dir() const { return dir_.string(); }

  // "t.snd" is only the name that errors carry; no such file is written. The folder passed along
  // is where includes are looked up.
  bool renderText(const std::string& text, synth::Pcm& pcm, std::string& err) {
    return synth::renderText(text, "t.snd", dir(), pcm, err);
  }

  fs::path dir_;
};

// Ends inside the instrument block, so the text appended to it must begin with an unindented line.
// With no attack or release, notes start and stop sharply enough for the level checks around an
// onset.
const char* kHeader =
    "rate 8000\n"
    "channels 1\n"
    "length 1\n"
    "instrument s\n"
    "  wave sine\n"
    "  attack 0\n"
    "  release 0\n"
    "  gain 0.5\n";

// Upward zero crossings per second of a steady tone: its frequency.
double frequency(const synth::Pcm& p, double from, double to) {
  // Time times rate is a sample index only for one channel, so both measuring helpers need mono
  // sound.
  size_t a = size_t(from * p.rate), b = size_t(to * p.rate);
  int ups = 0;
  // Starts one past the window's first sample because it looks back one. A sample of exactly 0
  // counts as already up, so a crossing that lands on zero is counted once.
  for (size_t i = a + 1; i < b && i < p.samples.size(); ++i)
    if (p.samples[i - 1] < 0 && p.samples[i] >= 0) ++ups;
  return ups / (to - from);
}

// Peak in the window as a fraction of full scale, 0 to 1. An empty window gives 0.
double level(const synth::Pcm& p, double from, double to) {
  size_t a = size_t(from * p.rate), b = std::min(p.samples.size(), size_t(to * p.rate));
  double m = 0;
  for (size_t i = a; i < b; ++i) m = std::max(m, std::fabs(p.samples[i] / 32768.0));
  return m;
}

TEST_F(SynthFormat, PitchesSharpsAndTransposition) {
  struct Case {
    const char* body;
    double hz;
  };
  const Case cases[] = {
      {"at 0 s A4 1\n", 440.0},
      {"at 0 s F#4 1\n", 369.99},  // a sharp is not a comment
      {"at 0 s Bb3 1   # B flat\n", 233.08},
      {"at 0 s C-1 1\n", 8.18},
      {"tempo 60\nsteps 1\npattern p\n  s : A3\nsong p+12\n", 440.0},
      {"tempo 60\nsteps 1\npattern p\n  s : A4\nsong p-12\n", 220.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    synth::Pcm pcm;
    std::string err;
    ASSERT_TRUE(renderText(std::string(kHeader) + c.body, pcm, err)) << err;
    // One crossing more or less in the 0.8 s window shifts the result by 1.25 Hz, so 2.6 allows
    // for two. The low C needs this: 8.18 Hz fits only about 6.5 periods in, which reads as 7.5 or
    // 8.75.
    EXPECT_NEAR(frequency(pcm, 0.1, 0.9), c.hz, c.hz * 0.01 + 2.6);
  }
}

TEST_F(SynthFormat, StepsAreTimedByTempoOrFitToTheLength) {
  struct Case {
    const char* timing;
    double onset;  // seconds of the note on the third step
  };
  // Four steps: rest, rest, note, rest.
  const Case cases[] = {
      {"tempo fit\n", 0.5},               // 4 steps fill 1 s
      {"tempo 120\nsteps 4\n", 0.25},     // 0.125 s a step
      {"tempo 60\nsteps 2\n", INFINITY},  // would start at 1 s: at the end, so silent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timing);
    synth::Pcm pcm;
    std::string err;
    ASSERT_TRUE(renderText(std::string(kHeader) + c.timing + "pattern p\n  s : . . A4 .\nsong p\n", pcm, err)) << err;
    // Infinity marks the case with no onset: the third step would start at 2 x 0.5 s, so the whole
    // second must be exactly silent.
    if (std::isinf(c.onset)) {
      EXPECT_EQ(level(pcm, 0, 1), 0);
      continue;
    }
    // The 5 ms margins, 40 samples at this rate, keep rounding of the onset out of both windows.
    // The shortest step is 0.125 s, so the second window stays inside the note.
    EXPECT_EQ(level(pcm, 0, c.onset - 0.005), 0);
    EXPECT_GT(level(pcm, c.onset + 0.005, c.onset + 0.1), 0.3);
  }
}

TEST_F(SynthFormat, TracksPlayTogether) {
  synth::Pcm pcm;
  std::string err;
  ASSERT_TRUE(renderText(
      std::string(kHeader) + "tempo fit\npattern a\n  s : A4 . .\npattern b\n  s : . . A5\nsong a\nsong b\n", pcm, err))
      << err;
  EXPECT_GT(level(pcm, 0.05, 0.3), 0.3);
  // Three steps fitted to 1 s last a third each: the first track sounds until 0.333 and the second
  // from 0.667, leaving this gap silent.
  EXPECT_EQ(level(pcm, 0.34, 0.66), 0);
  EXPECT_GT(level(pcm, 0.7, 0.95), 0.3);
}

TEST_F(SynthFormat, ALoopsTailWrapsOntoItsStart) {
  // A note near the end whose release outlasts the sound.
  const std::string body =
      "rate 8000\nchannels 1\nlength 1\n"
      "instrument s\n  wave sine\n  attack 0\n  release 0.5\n  sustain 1\n"
      "at 0.9 s A4 0.05\n";
  synth::Pcm once, looped;
  std::string err;
  ASSERT_TRUE(renderText(body, once, err)) << err;
  ASSERT_TRUE(renderText("loop\n" + body, looped, err)) << err;
  // The note ends at 0.95 and its release runs on to about 1.45. Looping folds the part past 1 s
  // back onto the start and must not lengthen the sound.
  EXPECT_EQ(once.samples.size(), looped.samples.size());
  EXPECT_EQ(level(once, 0, 0.3), 0);
  EXPECT_GT(level(looped, 0, 0.1), 0.05);
  // Nothing rings past the end of a one-shot: it fades to silence there.
  EXPECT_LT(std::abs(once.samples.back()), 200);
}

TEST_F(SynthFormat, TheSeedChoosesTheNoise) {
  const std::string noise = "rate 8000\nchannels 1\nlength 0.2\ninstrument n\n  wave noise\nat 0 n x 0.2\n";
  synth::Pcm a, b, c;
  std::string err;
  ASSERT_TRUE(renderText("seed 1\n" + noise, a, err)) << err;
  ASSERT_TRUE(renderText("seed 1\n" + noise, b, err)) << err;
  ASSERT_TRUE(renderText("seed 2\n" + noise, c, err)) << err;
  EXPECT_TRUE(a.samples == b.samples);
  EXPECT_FALSE(a.samples == c.samples);
}

TEST_F(SynthFormat, IncludesShareInstruments) {
  write("kit.inst", "# shared\ninstrument s\n  wave sine\n  gain 0.5\n");
  synth::Pcm pcm;
  std::string err;
  ASSERT_TRUE(renderText("rate 8000\nchannels 2\nlength 0.5\ninclude kit.inst\nat 0 s A4 0.4\n", pcm, err)) << err;
  EXPECT_EQ(pcm.channels, 2);
  // The count covers both channels: 0.5 s x 8000 x 2.
  EXPECT_EQ(pcm.samples.size(), 8000u);
}

TEST_F(SynthFormat, MistakesNameTheFileAndLine) {
  write("loopA.inst", "include loopB.inst\n");
  write("loopB.inst", "include loopA.inst\n");
  write("notinst.inst", "rate 8000\n");
  struct Case {
    const char* text;
    const char* where;  // "file:line:"
    const char* what;
  };
  const std::string h = "rate 8000\nchannels 1\nlength 1\ninstrument s\n  wave sine\n";  // lines 1-5
  const Case cases[] = {
      {"rate 8000\nchannels 1\nloudness 3\n", "t.snd:3:", "unknown keyword 'loudness'"},
      {"rate fast\n", "t.snd:1:", "'fast' is not a number"},
      {"rate 8000\nchannels 3\n", "t.snd:2:", "channels"},
      {"rate 8000\nlength 0\n", "t.snd:2:", "outside"},
      {"rate 8000\nchannels 1\nat 0 s A4 1\n", "t.snd:1:", "no 'length' given"},
      {"rate 8000\nchannels 1\nlength 1\n  wave sine\n", "t.snd:4:", "indented line outside"},
      {"rate 8000\nchannels 1\nlength 1\ninstrument s\n  wave organ\n", "t.snd:5:", "unknown wave 'organ'"},
      {"rate 8000\nchannels 1\nlength 1\ninstrument s\n  colour red\n", "t.snd:5:", "unknown instrument property"},
      {"rate 8000\nchannels 1\nlength 1\ninstrument s\n  attack\n", "t.snd:5:", "'attack' takes 1 value"},
      {"rate 8000\nchannels 1\nlength 1\ninstrument s\ninstrument s\n", "t.snd:5:", "defined twice"},
      {"rate 8000\nchannels 1\nlength 1\nat 0 nobody A4 1\n", "t.snd:4:", "unknown instrument 'nobody'"},
      {"rate 8000\nchannels 1\nlength 1\ninstrument s\nat 0 s H4 1\n", "t.snd:5:", "'H4' is not a pitch"},
      {"rate 8000\nchannels 1\nlength 1\ninstrument s\n", "t.snd:3:", "no notes"},
      {"tempo 60\npattern p\n  s : A4 . . .\n  s : A4 . .\nsong p\n", "t.snd:9:", "3 steps"},
      {"tempo 60\npattern p\n  s : . - A4\nsong p\n", "t.snd:8:", "holds no note"},
      {"tempo 60\npattern p\n  s : A4 Q9\nsong p\n", "t.snd:8:", "'Q9' at step 2 is not a pitch"},
      {"tempo 60\npattern p\n  s : A4 -x\nsong p\n", "t.snd:8:", "count of steps"},
      {"tempo 60\npattern p\n  s A4\nsong p\n", "t.snd:8:", "INSTRUMENT : steps"},
      {"tempo 60\npattern p\n  s : A4\nsong p q\n", "t.snd:9:", "unknown pattern 'q'"},
      {"tempo 60\npattern p\n  s : A4\nsong p*0\n", "t.snd:9:", "repeats"},
      {"tempo 60\npattern p\n  s : A4 .\nsong p p\nsong p\n", "t.snd:10:", "spans 2 steps, the first one 4"},
      {"pattern p\n  s : A4\nsong p\n", "t.snd:8:", "needs a 'tempo'"},
      {"tempo 60\npattern p\n  s : A4\n", "t.snd:3:", "no 'song'"},
      {"include nothere.inst\n", "t.snd:6:", "cannot read include 'nothere.inst'"},
      {"include ../t.snd\n", "t.snd:6:", "must be a file of this folder"},
      {"include loopA.inst\n", "loopB.inst:1:", "includes itself"},
      {"include notinst.inst\n", "notinst.inst:1:", "only instruments"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // Cases that start past the header get it prepended.
    if (text.rfind("rate", 0) != 0) text = h + text;
    SCOPED_TRACE(text);
    synth::Pcm pcm;
    std::string err;
    EXPECT_FALSE(renderText(text, pcm, err));
    // A prefix test: the message must open with the file and line, and for a fault in an include
    // that is the included file.
    EXPECT_EQ(err.rfind(c.where, 0), 0u) << err;
    EXPECT_NE(err.find(c.what), std::string::npos) << err;
    EXPECT_TRUE(pcm.samples.empty());
  }
}

TEST_F(SynthFormat, ListSkipsABadFileAndNamesIt) {
  write("good.snd", "rate 8000\nchannels 1\nlength 0.5\ninstrument s\nat 0 s A4 0.1\n");
  write("bad.snd", "rate 8000\nchannels 1\nlength 0.5\ninstrument s\nat 0 s A4\n");
  write("notes.txt", "not a sound");
  std::vector<synth::Info> all;
  std::string err;
  // One bad file makes the call fail, yet the good one is still returned.
  EXPECT_FALSE(synth::list(dir(), all, err));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].linkage, "good");
  EXPECT_EQ(all[0].frames(), 4000);
  EXPECT_NE(err.find("bad.snd:5:"), std::string::npos) << err;

  synth::Pcm pcm;
  EXPECT_FALSE(synth::render(dir(), "bad", pcm, err));
  EXPECT_NE(err.find("bad.snd:5:"), std::string::npos) << err;
  // The vector still holds "good" from the first call, so the check below shows that a failed
  // listing empties it.
  EXPECT_FALSE(synth::list(dir() + "/missing", all, err));
  EXPECT_TRUE(all.empty());
}

}  // namespace
