// The command line.
#pragma once

#include <optional>
#include <ostream>

#include "app/launch.h"

namespace app {

// Fills o from the arguments. Returns the exit status when the program
// should end at once: 0 after --help or --version, 2 after bad arguments
// (one line naming the bad one, then the usage, on err).
std::optional<int> parseCommandLine(int argc, const char* const* argv, LaunchOptions& o, std::ostream& out,
                                    std::ostream& err);

}  // namespace app
