// Placeholder until the synthesiser lands.
#include "runtime/synth/synth.h"

namespace synth {
bool render(const std::string&, const std::string& linkage, Pcm&, std::string& err) {
  err = "no synthesiser yet for " + linkage;
  return false;
}
}  // namespace synth
