// murkvale: the game in a window, or driven headless by a script.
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

// Fills one options object from the command line, stopping at once with any status the parser
// returns, then turns a script file into commands. An unreadable or unparsable script exits with
// 2, so launch only sees parsed commands.
int main(int argc, char** argv) {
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
