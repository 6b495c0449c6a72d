// SDL's own chatter kept off the user's terminal.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace desktop {

// Runs f with standard error silenced. Opening the display or the sound
// device, the libraries SDL tries on the way (Wayland, ALSA) print their own
// complaints; the user should get our one line only, and SDL_GetError or the
// device's reason keeps the cause. Only ever around SDL's calls: what the
// game itself has to say must be heard.
template <class F>
bool quietly(F f) {
  std::fflush(stderr);
  int saved = ::dup(2);
  int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && devNull >= 0) ::dup2(devNull, 2);
  bool ok = f();
  std::fflush(stderr);
  if (saved >= 0) {
    ::dup2(saved, 2);
    ::close(saved);
  }
  if (devNull >= 0) ::close(devNull);
  return ok;
}

}  // namespace desktop
