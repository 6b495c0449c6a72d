// murkvale: the game in a window, or driven headless by a script.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/automation.h"
#include "app/launch.h"

namespace {

const char* kUsage =
    "usage: murkvale [--headless] [--script FILE] [--record FILE] [--seed N] [--data-dir DIR]\n"
    "       murkvale --help | --version\n"
    "  --headless         no window and no sound; runs the script as fast as possible\n"
    "  --script FILE      drive the game from FILE ('-' for standard input)\n"
    "  --record FILE      play in a window and write every input to FILE as a script\n"
    "  --seed N           seed of the game's random numbers\n"
    "  --data-dir DIR     where the save records live\n";

int badArgs(const std::string& why) {
  std::cerr << "murkvale: " << why << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  app::LaunchOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--version") {
      std::cout << "murkvale " << MURKVALE_VERSION << "\n";
      return 0;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--script") {
      if (!value(o.scriptFile)) return badArgs("--script needs a file");
    } else if (a == "--record") {
      if (!value(o.recordFile)) return badArgs("--record needs a file");
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return badArgs("--data-dir needs a directory");
    } else if (a == "--seed") {
      std::string s;
      if (!value(s)) return badArgs("--seed needs a number");
      char* end = nullptr;
      unsigned long long n = std::strtoull(s.c_str(), &end, 10);
      if (s.empty() || *end || s[0] == '-' || n > 0xffffffffULL) return badArgs("--seed needs a number from 0 to 4294967295");
      o.seed = uint32_t(n);
    } else {
      return badArgs("unknown argument " + a);
    }
  }
  if (o.headless && o.scriptFile.empty()) return badArgs("--headless needs --script FILE");
  if (o.headless && !o.recordFile.empty()) return badArgs("--record needs a window, not --headless");
  if (!o.scriptFile.empty() && !o.recordFile.empty()) return badArgs("--script and --record cannot be combined");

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
