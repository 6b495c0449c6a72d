// Locks whose use the compiler checks. Clang's thread-safety analysis
// (-Wthread-safety) proves that what a mutex guards is touched only with it
// held and that a function that needs a lock is called with it; other
// compilers see the attributes as nothing. libstdc++'s std::mutex carries
// none of them, which is why the mutex here wraps it.
#pragma once

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define MV_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define MV_THREAD_ATTRIBUTE(x)
#endif

// A type whose objects are locks.
#define CAPABILITY(name) MV_THREAD_ATTRIBUTE(capability(name))
// A type whose objects hold a lock for their lifetime.
#define SCOPED_CAPABILITY MV_THREAD_ATTRIBUTE(scoped_lockable)
// A member read or written only with the lock held.
#define GUARDED_BY(lock) MV_THREAD_ATTRIBUTE(guarded_by(lock))
// Locks always taken before these, never while one of these is held.
#define ACQUIRED_BEFORE(...) MV_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
// A function called with the locks held, which it leaves held.
#define REQUIRES(...) MV_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
// A function that takes or lets go of the locks.
#define ACQUIRE(...) MV_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) MV_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
// A function that takes the locks itself, so its caller must not hold them.
#define EXCLUDES(...) MV_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))

namespace rt {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { m_.lock(); }
  void unlock() RELEASE() { m_.unlock(); }

 private:
  friend class MutexLock;
  std::mutex m_;
};

// Holds a mutex from construction to destruction, with a gap where unlock()
// and lock() are called; waits on condition variables with it.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& m) ACQUIRE(m) : lock_(m.m_) {}
  ~MutexLock() RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void unlock() RELEASE() { lock_.unlock(); }
  void lock() ACQUIRE() { lock_.lock(); }
  // Lets go while waiting and holds the mutex again on return, so to the
  // analysis nothing changes; callers test their condition in a loop.
  void wait(std::condition_variable& cv) { cv.wait(lock_); }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace rt
