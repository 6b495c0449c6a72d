// Runs a shell command for the tests and captures what it printed (standard
// output and error together) and its exit status.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace testsupport {

struct Outcome {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;
};

inline Outcome run(const std::string& command) {
  Outcome r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// The game's program run headless on a script file.
inline Outcome runGame(const std::string& dataDir, const std::string& scriptPath) {
  return run(std::string("'") + MURKVALE_BIN + "' --headless --data-dir '" + dataDir + "' --script '" + scriptPath +
             "'");
}

}  // namespace testsupport
