#include "runtime/desktop/wm.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace desktop {

namespace {

// Xlib comes from the library SDL itself loaded at run time, so the game
// links no X library.
struct Xlib {
  void* lib = nullptr;
  Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
  int (*getProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                     unsigned char**) = nullptr;
  int (*freeData)(void*) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;

  Xlib() {
    lib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    internAtom = reinterpret_cast<decltype(internAtom)>(::dlsym(lib, "XInternAtom"));
    getProperty = reinterpret_cast<decltype(getProperty)>(::dlsym(lib, "XGetWindowProperty"));
    freeData = reinterpret_cast<decltype(freeData)>(::dlsym(lib, "XFree"));
    sync = reinterpret_cast<decltype(sync)>(::dlsym(lib, "XSync"));
    setErrorHandler = reinterpret_cast<decltype(setErrorHandler)>(::dlsym(lib, "XSetErrorHandler"));
  }
  ~Xlib() {
    if (lib) ::dlclose(lib);
  }
  bool ok() const { return internAtom && getProperty && freeData && sync && setErrorHandler; }
};

bool xError = false;
int noteError(Display*, XErrorEvent*) {
  xError = true;
  return 0;
}

// The window a window manager names in the property, or 0.
Window supportingWindow(const Xlib& x, Display* d, Window w, Atom check) {
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (x.getProperty(d, w, check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success && data &&
      type == XA_WINDOW && format == 32 && n == 1)
    found = *reinterpret_cast<Window*>(data);
  if (data) x.freeData(data);
  return found;
}

// Standard error as it was when the handlers were set: while SDL connects,
// fd 2 is silenced to keep its own complaints out of the terminal.
int errFd = 2;

// Ends the process at once: exit() would run static destructors while the
// sound worker and the drawing loader are still running.
[[noreturn]] void endWith(const char* line) {
  size_t n = std::strlen(line);
  while (n > 0) {
    ssize_t w = ::write(errFd, line, n);
    if (w <= 0) break;
    line += w;
    n -= size_t(w);
  }
  ::_exit(1);
}

int (*errorText)(Display*, int, char*, int) = nullptr;

int onIoError(Display*) { endWith("murkvale: lost the connection to the display; the game ends\n"); }

int onFatalError(Display* d, XErrorEvent* e) {
  char what[128] = "";
  if (errorText) errorText(d, e->error_code, what, sizeof what);
  char line[256];
  std::snprintf(line, sizeof line, "murkvale: the display refused the game's window (%s); the game ends\n",
                what[0] ? what : "X error");
  endWith(line);
}

}  // namespace

void endOnDisplayLoss() {
  // The library stays loaded: the handlers live as long as the process.
  void* lib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return;
  if (int fd = ::fcntl(2, F_DUPFD_CLOEXEC, 3); fd >= 0) errFd = fd;
  auto setIo = reinterpret_cast<XIOErrorHandler (*)(XIOErrorHandler)>(::dlsym(lib, "XSetIOErrorHandler"));
  auto setError = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(::dlsym(lib, "XSetErrorHandler"));
  errorText = reinterpret_cast<decltype(errorText)>(::dlsym(lib, "XGetErrorText"));
  if (setIo) setIo(onIoError);
  if (setError) setError(onFatalError);
}

bool canGoFullscreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Xlib x;
  if (!x.ok()) return true;
  Display* d = info.info.x11.display;
  // The check window of the EWMH convention: the root names it, and it
  // names itself, unless the manager that made it is gone.
  Atom check = x.internAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  x.sync(d, False);
  xError = false;
  XErrorHandler before = x.setErrorHandler(noteError);
  Window root = DefaultRootWindow(d);
  Window wm = supportingWindow(x, d, root, check);
  bool present = wm != 0 && supportingWindow(x, d, wm, check) == wm;
  x.sync(d, False);
  x.setErrorHandler(before);
  return present && !xError;
}

}  // namespace desktop
