// Long music played straight from its prebuilt file: every play has the
// definition's exact length, starts again at its end, and a start part-way
// in is the same music as the tail of a whole play.
#include <SDL.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "runtime/desktop/ogg_stream.h"
#include "runtime/synth/synth.h"

namespace fs = std::filesystem;

namespace {

const std::string kSounds = MURKVALE_ASSETS "/sound";
const fs::path kBuilt = fs::path(MURKVALE_BUILD_DIR) / "sound";

synth::Info infoOf(const std::string& linkage) {
  synth::Info info;
  std::string err;
  EXPECT_TRUE(synth::info(kSounds, linkage, info, err)) << err;
  return info;
}

// The whole file decoded at once, as 16-bit frames.
std::vector<Uint8> decodeAll(const fs::path& file) {
  OggVorbis_File vf;
  EXPECT_EQ(ov_fopen(file.c_str(), &vf), 0);
  std::vector<Uint8> out;
  char buf[8192];
  int section = 0;
  for (long n; (n = ov_read(&vf, buf, sizeof buf, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section)) > 0;)
    out.insert(out.end(), buf, buf + n);
  ov_clear(&vf);
  return out;
}

// Reads n bytes in pieces of the size a mixer asks for.
std::vector<Uint8> pull(desktop::OggStream& s, int64_t n, int piece = 4096) {
  std::vector<Uint8> out(size_t(n), 0xAB);
  for (int64_t at = 0; at < n; at += piece) s.read(out.data() + at, std::min<int64_t>(piece, n - at));
  return out;
}

int64_t playBytes(const synth::Info& info, const desktop::DeviceFormat& dev) {
  return std::llround(double(info.frames()) * dev.freq / info.rate) * dev.frameBytes();
}

TEST(OggStream, InItsOwnFormatAPlayIsTheFileExactlyAndThenStartsAgain) {
  const synth::Info info = infoOf("mdm");
  const fs::path file = kBuilt / "mdm.ogg";
  const desktop::DeviceFormat dev{info.rate, AUDIO_S16SYS, info.channels};
  const std::vector<Uint8> whole = decodeAll(file);
  const int64_t length = playBytes(info, dev);
  ASSERT_EQ(int64_t(whole.size()), length);

  desktop::OggStream s;
  std::string why;
  ASSERT_TRUE(s.open(file.string(), dev, length, 0, why)) << why;
  // An odd piece size makes the reads straddle the end of the play.
  const int piece = 1021 * dev.frameBytes();
  std::vector<Uint8> got = pull(s, length + length / 4, piece);
  EXPECT_EQ(std::memcmp(got.data(), whole.data(), size_t(length)), 0);
  EXPECT_EQ(std::memcmp(got.data() + length, whole.data(), size_t(length / 4)), 0) << "the second play";

  // From part-way in: the tail of the play, then the play from its start.
  const int64_t skip = int64_t(30.5 * info.rate) * dev.frameBytes();
  desktop::OggStream tail;
  ASSERT_TRUE(tail.open(file.string(), dev, length, skip, why)) << why;
  got = pull(tail, length - skip + 8192 * dev.frameBytes());
  EXPECT_EQ(std::memcmp(got.data(), whole.data() + skip, size_t(length - skip)), 0);
  EXPECT_EQ(std::memcmp(got.data() + (length - skip), whole.data(), 8192 * size_t(dev.frameBytes())), 0);
}

// Each long sound at a device of another rate and channel count: exactly the
// definition's length, music all through, and every play the same.
TEST(OggStream, ConvertedPlaysKeepTheExactLength) {
  struct Case {
    const char* linkage;
    desktop::DeviceFormat dev;
  } cases[] = {
      {"stageTheme", {44100, AUDIO_S16SYS, 2}},
      {"boss", {48000, AUDIO_S16SYS, 2}},
      {"flightTheme", {48000, AUDIO_F32SYS, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linkage);
    const synth::Info info = infoOf(c.linkage);
    const int64_t length = playBytes(info, c.dev);
    ASSERT_NEAR(double(length) / c.dev.frameBytes() / c.dev.freq, info.length, 1e-4);
    desktop::OggStream s;
    std::string why;
    ASSERT_TRUE(s.open((kBuilt / (info.linkage + ".ogg")).string(), c.dev, length, 0, why)) << why;
    const std::vector<Uint8> two = pull(s, 2 * length);
    EXPECT_EQ(std::memcmp(two.data(), two.data() + length, size_t(length)), 0) << "the two plays differ";
    // Sound in every second of it: no stretch was left silent.
    const int64_t second = int64_t(c.dev.freq) * c.dev.frameBytes();
    for (int64_t at = 0; at + second <= length; at += second) {
      const Uint8* p = two.data() + at;
      EXPECT_TRUE(std::any_of(p, p + second, [](Uint8 b) { return b != 0; })) << "silent from byte " << at;
    }
  }
}

TEST(OggStream, FilesThatCannotPlayAreRefusedWithAReason) {
  const fs::path dir = fs::temp_directory_path() / ("ogg_stream_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "text.ogg") << "OggS but not really";
  const desktop::DeviceFormat dev;
  for (const fs::path& p : {dir / "missing.ogg", dir / "text.ogg"}) {
    desktop::OggStream s;
    std::string why;
    EXPECT_FALSE(s.open(p.string(), dev, 44100 * 4, 0, why)) << p;
    EXPECT_NE(why.find(p.string()), std::string::npos) << why;
    // A stream that did not open plays silence rather than failing.
    std::vector<Uint8> out(256, 0xAB);
    s.read(out.data(), int64_t(out.size()));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](Uint8 b) { return b == 0; }));
  }
  // The check a file passes before it is played from: no file is quiet,
  // anything else names the file.
  const synth::Info info = infoOf("boss");
  std::string why;
  EXPECT_FALSE(
      desktop::OggStream::check((dir / "missing.ogg").string(), info.rate, info.channels, info.frames(), why, nullptr));
  EXPECT_EQ(why, "");
  EXPECT_FALSE(
      desktop::OggStream::check((dir / "text.ogg").string(), info.rate, info.channels, info.frames(), why, nullptr));
  EXPECT_NE(why.find("text.ogg"), std::string::npos);
  why.clear();
  EXPECT_FALSE(desktop::OggStream::check((kBuilt / "boss.ogg").string(), info.rate, info.channels, info.frames() + 1,
                                         why, nullptr));
  EXPECT_NE(why.find("does not match"), std::string::npos) << why;
  why.clear();
  EXPECT_TRUE(
      desktop::OggStream::check((kBuilt / "boss.ogg").string(), info.rate, info.channels, info.frames(), why, nullptr))
      << why;
  fs::remove_all(dir);
}

}  // namespace
