// Polling for tests of things that happen on other threads.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// Polls until cond holds or the time runs out; the last word is cond's.
inline bool within(double seconds, const std::function<bool()>& cond) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return cond();
}

}  // namespace testsupport
