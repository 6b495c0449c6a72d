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

int main(int argc, char** argv) {
  app::LaunchOptions o;
  if (auto status = app::parseCommandLine(argc, argv, o, std::cout, std::cerr)) return *status;

  if (!o.scriptFile.empty()) {
    std::string text;
    if (o.scriptFile == "-") {
      std::stringstream ss;
      ss << std::cin.rdbuf();
      text = ss.str();
    } else {
      std::ifstream f(o.scriptFile, std::ios::binary);
      if (!f) {
        std::cerr << o.scriptFile << ":0: cannot be read: " << std::strerror(errno) << "\n";
        return 2;
      }
      std::stringstream ss;
      ss << f.rdbuf();
      text = ss.str();
    }
    std::string err;
    auto cmds = app::parseScript(text, o.scriptFile, err);
    if (!cmds) {
      std::cerr << err << "\n";
      return 2;
    }
    o.script = std::move(*cmds);
  }
  return app::launch(o, argv[0]);
}
