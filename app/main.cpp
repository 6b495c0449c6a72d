// murkvale: the game in a window, or driven headless by a script.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/automation.h"
#include "app/cli.h"
#include "app/launch.h"

int main(int argc, char** argv) {
  // Threads parse the drawings and prepare the sounds, and by default each
  // keeps a heap of its own whose free space it holds on to: two heaps for
  // all keep the peak memory of a whole game about a tenth lower.
  ::mallopt(M_ARENA_MAX, 2);
  app::LaunchOptions o;
  if (auto status = app::parseCommandLine(argc, argv, o, std::cout, std::cerr)) return *status;

  if (!o.scriptFile.empty()) {
    std::string text, err;
    if (!app::readScriptFile(o.scriptFile, text, err)) {
      std::cerr << err << "\n";
      return 2;
    }
    auto cmds = app::parseScript(text, o.scriptFile, err);
    if (!cmds) {
      std::cerr << err << "\n";
      return 2;
    }
    o.script = std::move(*cmds);
  }
  return app::launch(std::move(o), argv[0]);
}
