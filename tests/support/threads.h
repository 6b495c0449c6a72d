// This process's threads by name, for tests that a thread is not left
// behind.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

// Threads named `name` still running. One joined a moment ago can still be
// listed while the kernel lets it go; only one not yet exiting counts.
inline int liveThreads(const std::string& name) {
  int n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string got;
    if (!std::getline(comm, got) || got != name) continue;
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    const char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
    if (state != 'Z' && state != 'X' && state != 'x') ++n;
  }
  return n;
}

}  // namespace testsupport
