// The game's sound definitions render with the lengths and rates the game
// relies on, every time the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "runtime/synth/synth.h"

namespace {

// Holds the synthesiser to one table of expected values. The first two tests walk that table,
// checking first the metadata from synth::list, then the PCM from synth::render. The others render
// chosen names to check for silent gaps, repeatability, cancelling and refused names. The tests
// share just constants and the rms helper, so they can run in any order.
const std::string kDir = MURKVALE_ASSETS "/sound";

struct Expect {
  const char* linkage;
  int rate;
  int channels;
  double seconds;
  bool loop;
  const char* external;
};

// Every definition in assets/sound: a new sound must be added here.
const Expect kSounds[] = {
    {"mdm", 44100, 2, 74.0, true, ""},
    {"stageTheme", 22050, 2, 96.3, true, ""},
    {"flightTheme", 44100, 2, 109.6, true, ""},
    {"boss", 22050, 2, 12.8, true, ""},
    {"ending", 22050, 2, 2.5, true, ""},
    {"victory", 22050, 2, 6.3, false, ""},
    {"bang", 11025, 1, 6.0, false, ""},
    {"smb3_jump", 22050, 1, 0.31, false, ""},
    {"shot", 22050, 1, 0.16, false, ""},
    {"mmb", 22050, 1, 0.25, false, ""},
    {"click", 22050, 1, 0.05, false, ""},
    {"land", 22050, 1, 0.6, false, ""},
    {"chime", 22050, 2, 1.6, false, ""},
    {"hurt", 22050, 1, 0.83, false, ""},
    {"explode", 22050, 1, 2.5, false, ""},
    {"gameover", 22050, 2, 3.0, false, ""},
    {"wreck", 22050, 1, 1.2, false, ""},
    {"burst", 22050, 1, 0.35, false, ""},
    {"croak", 22050, 1, 0.4, false, ""},
    {"wake", 22050, 1, 0.5, false, ""},
    {"press", 22050, 1, 0.6, false, ""},
    {"jet", 22050, 1, 0.75, false, ""},
    {"drop", 22050, 1, 1.0, false, ""},
    {"beam", 22050, 1, 0.6, false, ""},
    {"coin", 22050, 1, 0.47, false, ""},
    {"welldone", 22050, 2, 1.5, false, ""},
    {"killall", 22050, 2, 1.5, false, ""},
    {"thunder", 22050, 1, 4.86, false, ""},
    {"music02", 44100, 2, 60.0, true, "Music02.swf"},
    {"music03", 44100, 2, 60.0, true, "Music03.swf"},
};

// Root mean square as a fraction of full scale: a constant 16384 gives 0.5. The bounds index
// interleaved samples, not frames, and an empty range gives 0 instead of dividing by zero.
double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, s.size());
  if (to <= from) return 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from)) / 32768.0;
}

TEST(SynthSounds, ListHoldsExactlyTheTable) {
  std::vector<synth::Info> all;
  std::string err;
  ASSERT_TRUE(synth::list(kDir, all, err)) << err;
  std::map<std::string, synth::Info> byName;
  for (auto& i : all) byName[i.linkage] = i;
  // Equal sizes plus a successful lookup of each table row rule out extra names as well as absent
  // ones.
  EXPECT_EQ(byName.size(), std::size(kSounds));
  for (const Expect& e : kSounds) {
    SCOPED_TRACE(e.linkage);
    auto it = byName.find(e.linkage);
    ASSERT_NE(it, byName.end());
    EXPECT_EQ(it->second.rate, e.rate);
    EXPECT_EQ(it->second.channels, e.channels);
    EXPECT_DOUBLE_EQ(it->second.length, e.seconds);
    EXPECT_EQ(it->second.loop, e.loop);
    EXPECT_EQ(it->second.external, e.external);
  }
}

TEST(SynthSounds, EveryDefinitionRendersItsLengthAndRateAudibly) {
  for (const Expect& e : kSounds) {
    SCOPED_TRACE(e.linkage);
    synth::Pcm pcm;
    std::string err;
    ASSERT_TRUE(synth::render(kDir, e.linkage, pcm, err)) << err;
    EXPECT_EQ(pcm.rate, e.rate);
    EXPECT_EQ(pcm.channels, e.channels);
    // Rounded to the nearest frame, halves upwards: mmb's 0.25 s at 22050 Hz is 5512.5, so 5513
    // frames are expected.
    const size_t frames = size_t(std::llround(e.seconds * e.rate));
    EXPECT_EQ(pcm.samples.size(), frames * size_t(e.channels));
    // Audible but never clipped: the mix is turned down rather than squared off.
    int peak = 0;
    // Widened to int so that -32768 has a magnitude, 32768, which then fails the clipping check.
    for (int16_t s : pcm.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 0.2 * 32767);
    EXPECT_LT(peak, 32767);
    // A lone click could pass the peak check; the mean level over the whole sound demands
    // sustained output.
    EXPECT_GT(rms(pcm.samples, 0, pcm.samples.size()), 0.02);
  }
}

TEST(SynthSounds, LongMusicHasNoSilentStretch) {
  // A miscounted track would leave a gap: every 2 s of each theme sounds.
  for (const char* name : {"mdm", "stageTheme", "flightTheme", "music02", "music03"}) {
    SCOPED_TRACE(name);
    synth::Pcm pcm;
    std::string err;
    ASSERT_TRUE(synth::render(kDir, name, pcm, err)) << err;
    // Two seconds of interleaved samples: 44100 Hz stereo gives 176400. A shorter tail is not
    // measured, such as the last 0.3 s of stageTheme's 96.3 s.
    const size_t block = size_t(pcm.rate) * size_t(pcm.channels) * 2;
    for (size_t at = 0; at + block <= pcm.samples.size(); at += block)
      EXPECT_GT(rms(pcm.samples, at, at + block), 0.01) << "at " << double(at) / pcm.channels / pcm.rate << " s";
  }
}

TEST(SynthSounds, SameDefinitionSameSamples) {
  for (const char* name : {"boss", "thunder", "bang"}) {
    SCOPED_TRACE(name);
    synth::Pcm a, b;
    std::string err;
    ASSERT_TRUE(synth::render(kDir, name, a, err)) << err;
    ASSERT_TRUE(synth::render(kDir, name, b, err)) << err;
    // Compared as a single bool, so a mismatch doesn't print the sample vectors.
    EXPECT_TRUE(a.samples == b.samples);
  }
}

TEST(SynthSounds, CancelStopsARender) {
  // Set before the call, so the outcome doesn't depend on thread timing.
  std::atomic<bool> cancel{true};
  synth::Pcm pcm;
  std::string err;
  EXPECT_FALSE(synth::render(kDir, "flightTheme", pcm, err, &cancel));
  EXPECT_EQ(err, "cancelled");
}

TEST(SynthSounds, UnknownOrUnsafeLinkageIsRefused) {
  // "../sound/mdm" would lead back to a real definition if joined to kDir, so its refusal shows
  // that the name itself is checked.
  for (const char* name : {"nosuch", "../sound/mdm", "", "swamp.inst"}) {
    SCOPED_TRACE(name);
    synth::Pcm pcm;
    std::string err;
    EXPECT_FALSE(synth::render(kDir, name, pcm, err));
    EXPECT_NE(err.find("no sound named"), std::string::npos) << err;
    EXPECT_TRUE(pcm.samples.empty());
  }
}

}  // namespace
