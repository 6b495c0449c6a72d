// Our own small synthesiser: every sound and piece of music of the game is
// made from the definitions under assets/sound/.
#pragma once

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

// Renders the sound with the given linkage name from the definitions in
// soundDir. False (and err set) when it is unknown or its definition is bad.
bool render(const std::string& soundDir, const std::string& linkage, Pcm& out, std::string& err);

}  // namespace synth
