// Our own small synthesiser: every sound and piece of music of the game is
// made from the definitions under assets/sound/ (see its README.md for the
// format). One NAME.snd file per sound; NAME is its linkage name.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

struct Pcm {
  int rate = 22050;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved
  double seconds() const { return rate > 0 && channels > 0 ? double(samples.size()) / channels / rate : 0; }
};

// What a definition's header says, without rendering it.
struct Info {
  std::string linkage;  // the file name without ".snd"
  std::string file;     // path of the definition
  int rate = 0;
  int channels = 0;
  double length = 0;     // seconds
  bool loop = false;     // made to loop seamlessly
  std::string external;  // file name the music tool writes; empty for linkage sounds
  int64_t frames() const { return int64_t(length * rate + 0.5); }
};

// Sounds longer than this take too long to synthesise while the game runs
// (and their working buffers are large): the music tool prebuilds them as
// Ogg Vorbis files, which the game decodes instead. Shorter ones are made on
// demand in a few milliseconds.
constexpr double kLongSeconds = 8.0;

// Every definition in soundDir, sorted by linkage. A bad file is left out and
// named in err, one line each; the result is false then, the rest still listed.
bool list(const std::string& soundDir, std::vector<Info>& out, std::string& err);
bool info(const std::string& soundDir, const std::string& linkage, Info& out, std::string& err);

// Renders the sound with the given linkage name from the definitions in
// soundDir. False (and err set) when it is unknown or its definition is bad;
// errors in a definition read "FILE:LINE: what". When cancel is given and
// becomes true the render stops early and fails with err "cancelled".
bool render(const std::string& soundDir, const std::string& linkage, Pcm& out, std::string& err);
bool render(const std::string& soundDir, const std::string& linkage, Pcm& out, std::string& err,
            const std::atomic<bool>* cancel);

// Renders a definition given as text; name is what errors call the file and
// includes are looked up in dir.
bool renderText(const std::string& text, const std::string& name, const std::string& dir, Pcm& out, std::string& err);

}  // namespace synth
