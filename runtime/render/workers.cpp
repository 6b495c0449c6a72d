#include "runtime/render/workers.h"

#include <pthread.h>

#include <algorithm>

namespace render {

Workers::~Workers() { stop(); }

void Workers::setHelpers(int helpers) {
  stop();
  helpers_ = helpers < 0 ? 0 : helpers;
}

void Workers::stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
  quit_ = false;
}

void Workers::take(std::unique_lock<std::mutex>& lock) {
  while (job_ && next_ < parts_) {
    const int i = next_++;
    const std::function<void(int)>* job = job_;
    lock.unlock();
    (*job)(i);
    lock.lock();
    if (++finished_ == parts_) done_.notify_all();
  }
}

void Workers::loop() {
  std::unique_lock<std::mutex> lock(mu_);
  unsigned long seen = generation_;
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
    if (quit_) return;
    seen = generation_;
    take(lock);
  }
}

void Workers::run(int parts, const std::function<void(int)>& part) {
  if (parts <= 0) return;
  if (helpers_ == 0 || parts == 1) {
    for (int i = 0; i < parts; ++i) part(i);
    return;
  }
  if (threads_.empty())
    for (int t = 0; t < helpers_; ++t) {
      threads_.emplace_back([this] { loop(); });
      pthread_setname_np(threads_.back().native_handle(), kName);
    }
  std::unique_lock<std::mutex> lock(mu_);
  job_ = &part;
  parts_ = parts;
  next_ = finished_ = 0;
  ++generation_;
  wake_.notify_all();
  take(lock);
  done_.wait(lock, [&] { return finished_ == parts_; });
  job_ = nullptr;
}

int splitFor(const Workers& w, int width, int height) {
  // Only past two million pixels, about the stage at 2560 x 1440: below it
  // a frame is within its time on one thread, and handing out costs more
  // than it saves once the machine is busy (a helper woken late holds the
  // frame up). Four parts a lane, so that a helper the system holds back
  // holds up only a small part while the others take the rest; a part is
  // at least 64 rows.
  constexpr long long kMinPixels = 1ll << 21;
  constexpr int kMinRows = 64;
  if (w.lanes() < 2 || width <= 0 || height <= 0 || (long long)width * height < kMinPixels) return 1;
  return std::max(1, std::min(4 * w.lanes(), height / kMinRows));
}

}  // namespace render
