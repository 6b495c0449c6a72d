// A few threads that share one big pixel operation with the caller, by
// rows: at 3840 x 2160 a blend over the stage is millions of pixels, and a
// frame has several. Each call returns when all its parts are done, so
// what it touches is the caller's again; the threads start on the first
// call that wants them and are joined when this goes.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace render {

class Workers {
 public:
  // Threads besides the caller's own; 0 runs everything on the caller.
  explicit Workers(int helpers = 0) : helpers_(helpers) {}
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Joins any threads running and keeps `helpers` for the next calls.
  void setHelpers(int helpers);
  // Lanes that run at once: the helpers and the caller.
  int lanes() const { return helpers_ + 1; }
  // Runs part(i) for every i in [0, parts), on the caller and the helpers,
  // and returns when every part is done. Parts must touch disjoint memory.
  void run(int parts, const std::function<void(int)>& part);

  // The name the threads carry, for tests that count them.
  static constexpr const char* kName = "mv-paint";

 private:
  void stop();
  void loop();
  // Takes parts of the current job until none is left.
  void take(std::unique_lock<std::mutex>& lock);

  int helpers_;
  std::vector<std::thread> threads_;
  std::mutex mu_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int parts_ = 0, next_ = 0, finished_ = 0;
  unsigned long generation_ = 0;
  bool quit_ = false;
};

// How many parts an operation on a w x h area of pixels is shared out in:
// one for a small one, which threads would only slow down.
int splitFor(const Workers& w, int width, int height);

}  // namespace render
