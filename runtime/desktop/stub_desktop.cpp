// Placeholder until the SDL front end lands.
#include <iostream>

#include "runtime/desktop/desktop.h"

namespace desktop {
int run(const rt::Library&, const Options&) {
  std::cerr << "murkvale: no window in this build yet (use --headless --script FILE)\n";
  return 1;
}
}  // namespace desktop
