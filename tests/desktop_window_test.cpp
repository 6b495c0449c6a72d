// The real window, driven from outside: a private X server (Xvfb), real key
// and pointer events (xdotool, through the XTEST extension) and the close
// request a window manager sends. Also what happens with no display at all.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/desktop/menus.h"
#include "runtime/desktop/viewport.h"
#include "runtime/value.h"
#include "tests/support/wait.h"

// Only Xlib's types and macros: the functions are looked up at run time.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

namespace fs = std::filesystem;

namespace {

// These machines have no session bus, so SDL's video start-up would have
// libdbus launch one through the private X server, which a loaded machine
// can leave hanging for many seconds: the games started here find none at once.
const bool kNoSessionBus = setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1) == 0;

std::string tempPath(const std::string& name) {
  return (fs::temp_directory_path() / ("murkvale-desktop-" + std::to_string(::getpid()) + "-" + name)).string();
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool onPath(const std::string& prog) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string d;
  while (std::getline(dirs, d, ':'))
    if (!d.empty() && ::access((d + "/" + prog).c_str(), X_OK) == 0) return true;
  return false;
}

// Environment changes for a child: a value to set, or nullptr to unset.
using Env = std::map<std::string, const char*>;

// Where the game keeps its settings and screenshots in these tests, never
// the user's own.
const std::string& ownConfig() {
  static const std::string dir = tempPath("config");
  return dir;
}

// Starts a program with its standard output and error in files.
pid_t spawn(const std::vector<std::string>& argv, const Env& env, const std::string& outFile,
            const std::string& errFile) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  // Should the test die half-way, the game goes with it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::setenv("XDG_CONFIG_HOME", ownConfig().c_str(), 1);
  ::setenv("XDG_PICTURES_DIR", (ownConfig() + "/pictures").c_str(), 1);
  for (auto& [k, v] : env) {
    if (v)
      ::setenv(k.c_str(), v, 1);
    else
      ::unsetenv(k.c_str());
  }
  int in = ::open("/dev/null", O_RDONLY);
  int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

// The exit status, or -1 after killing a program that did not end in time.
int waitFor(pid_t pid, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int st = 0;
  while (std::chrono::steady_clock::now() < until) {
    pid_t r = ::waitpid(pid, &st, WNOHANG);
    if (r == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &st, 0);
  return -1;
}

// A running game that a failed check must not leave behind.
class Running {
 public:
  explicit Running(pid_t pid) : pid_(pid) {}
  ~Running() {
    if (pid_ > 0) waitFor(pid_, 0);
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  // The exit status once it ends, -1 if it has not within the time.
  int wait(double seconds) {
    int st = waitFor(pid_, seconds);
    pid_ = -1;
    return st;
  }

 private:
  pid_t pid_;
};

struct Result {
  int status;
  std::string out, err;
};

Result runMurkvale(const std::vector<std::string>& args, const Env& env, double seconds = 60) {
  std::vector<std::string> argv{MURKVALE_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out = tempPath("out.txt"), err = tempPath("err.txt");
  int st = waitFor(spawn(argv, env, out, err), seconds);
  Result r{st, readFile(out), readFile(err)};
  fs::remove(out);
  fs::remove(err);
  return r;
}

std::string shell(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

// A private X server on a display number it picks itself.
class Xvfb {
 public:
  bool start() {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::close(fds[0]);
      int devNull = ::open("/dev/null", O_WRONLY);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string num;
    pollfd pfd{fds[0], POLLIN, 0};
    while (::poll(&pfd, 1, 10000) > 0) {
      char c;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      num += c;
    }
    ::close(fds[0]);
    if (num.empty()) return false;
    display_ = ":" + num;
    return true;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The server dies at once, as when the desktop session is killed.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  const std::string& display() const { return display_; }
  std::string xdotool(const std::string& args) const {
    return shell("DISPLAY=" + display_ + " timeout 20 xdotool " + args + " 2>/dev/null");
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Xlib, loaded at run time so the tests link no X library.
class Xlib {
 public:
  explicit Xlib(const std::string& display) {
    lib_ = ::dlopen("libX11.so.6", RTLD_NOW);
    fixes_ = ::dlopen("libXfixes.so.3", RTLD_NOW);
    if (!lib_) return;
    bool all =
        load(lib_, open_, "XOpenDisplay") && load(lib_, atom_, "XInternAtom") && load(lib_, send_, "XSendEvent") &&
        load(lib_, focus_, "XSetInputFocus") && load(lib_, flush_, "XFlush") && load(lib_, close_, "XCloseDisplay") &&
        load(lib_, attrs_, "XGetWindowAttributes") && load(lib_, image_, "XGetImage") && load(lib_, free_, "XFree");
    if (fixes_) load(fixes_, cursor_, "XFixesGetCursorImage");
    if (all) dpy_ = open_(display.c_str());
    // Xlib's own handler ends the program on any protocol error; a failed
    // request here should fail a check instead.
    int (*onError)(Display*, XErrorEvent*) = [](Display*, XErrorEvent*) { return 0; };
    if (auto set = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(::dlsym(lib_, "XSetErrorHandler"))) set(onError);
  }
  ~Xlib() {
    if (dpy_) close_(dpy_);
    if (fixes_) ::dlclose(fixes_);
    if (lib_) ::dlclose(lib_);
  }

  // What a window manager sends when the window's close button is pressed:
  // a WM_DELETE_WINDOW client message. (xdotool's windowclose destroys the
  // window instead, which no real desktop does.)
  bool askToClose(Window window) {
    if (!dpy_) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = atom_(dpy_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(atom_(dpy_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    bool ok = send_(dpy_, window, False, NoEventMask, &ev) != 0;
    flush_(dpy_);
    return ok;
  }
  // The keyboard focus to no window at all, as when the user switches to
  // another program.
  bool focusNowhere() {
    if (!dpy_) return false;
    focus_(dpy_, None, RevertToNone, CurrentTime);
    flush_(dpy_);
    return true;
  }

  // The window's picture as the X server holds it, 0xRRGGBB per pixel.
  struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned long> px;
    unsigned long at(int x, int y) const { return px[size_t(y) * w + x] & 0xffffff; }
    // The share of pixels in a box that are not black.
    double lit(int x0, int y0, int x1, int y1) const {
      int n = 0, on = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) on += at(x, y) != 0;
      return n ? double(on) / n : 0;
    }
  };
  Picture grab(Window window) {
    Picture p;
    XWindowAttributes a;
    if (!dpy_ || !attrs_(dpy_, window, &a)) return p;
    XImage* im = image_(dpy_, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!im) return p;
    p.w = a.width;
    p.h = a.height;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) p.px.push_back(XGetPixel(im, x, y));
    XDestroyImage(im);
    return p;
  }

  // Whether the pointer shows nothing where it is now. Empty when the
  // server cannot tell.
  std::optional<bool> cursorIsBlank() {
    if (!dpy_ || !cursor_) return std::nullopt;
    XFixesCursorImage* c = cursor_(dpy_);
    if (!c) return std::nullopt;
    bool blank = true;
    for (int i = 0; i < c->width * c->height; ++i)
      if (c->pixels[i] >> 24) blank = false;
    free_(c);
    return blank;
  }

 private:
  template <class F>
  static bool load(void* lib, F& f, const char* name) {
    f = reinterpret_cast<F>(::dlsym(lib, name));
    return f != nullptr;
  }

  void* lib_ = nullptr;
  void* fixes_ = nullptr;
  Display* dpy_ = nullptr;
  Display* (*open_)(const char*) = nullptr;
  Atom (*atom_)(Display*, const char*, Bool) = nullptr;
  Status (*send_)(Display*, Window, Bool, long, XEvent*) = nullptr;
  int (*focus_)(Display*, Window, int, Time) = nullptr;
  int (*flush_)(Display*) = nullptr;
  int (*close_)(Display*) = nullptr;
  Status (*attrs_)(Display*, Window, XWindowAttributes*) = nullptr;
  XImage* (*image_)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
  int (*free_)(void*) = nullptr;
  XFixesCursorImage* (*cursor_)(Display*) = nullptr;
};

struct Geometry {
  unsigned long window = 0;
  int x = 0, y = 0, w = 0, h = 0;
};

// Waits for the game's window and reads where it is on the screen.
Geometry findWindow(const Xvfb& x) {
  Geometry g;
  std::string id = x.xdotool("search --sync --name '^Murkvale$'");
  g.window = std::strtoul(id.c_str(), nullptr, 10);
  if (!g.window) return g;
  // Let it map and settle before measuring.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::stringstream ss(x.xdotool("getwindowgeometry --shell " + std::to_string(g.window)));
  std::string line;
  while (std::getline(ss, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string k = line.substr(0, eq);
    int v = std::atoi(line.c_str() + eq + 1);
    if (k == "X")
      g.x = v;
    else if (k == "Y")
      g.y = v;
    else if (k == "WIDTH")
      g.w = v;
    else if (k == "HEIGHT")
      g.h = v;
  }
  // The first picture shows while the drawings are still being read; the
  // game answers input once its frames run, which the moving picture shows.
  Xlib xl(x.display());
  const auto first = xl.grab(g.window);
  for (int waited = 0; waited < 15000 && first.w > 0; waited += 100) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (xl.grab(g.window).px != first.px) break;
  }
  return g;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Each of the wanted lines, in this order, somewhere in text.
void expectInOrder(const std::string& text, const std::vector<std::string>& wanted) {
  std::stringstream ss(text);
  std::string line;
  size_t i = 0;
  while (i < wanted.size() && std::getline(ss, line))
    if (line == wanted[i]) ++i;
  EXPECT_EQ(i, wanted.size()) << "missing \"" << (i < wanted.size() ? wanted[i] : "") << "\" in:\n" << text;
}

class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(onPath("xdotool")) << "xdotool is needed to drive the window";
    ASSERT_TRUE(x_.start()) << "Xvfb did not start";
    data_ = tempPath("data");
    fs::create_directories(data_);
  }
  void TearDown() override {
    if (!data_.empty()) fs::remove_all(data_);
    fs::remove_all(ownConfig());
  }
  // The game in the private display, without sound so the test never
  // depends on the machine's audio.
  pid_t startGame(const std::vector<std::string>& args, const std::string& errFile) {
    std::vector<std::string> argv{MURKVALE_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn(argv, {{"DISPLAY", x_.display().c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_AUDIODRIVER", "dummy"}},
                 "/dev/null", errFile);
  }

  Xvfb x_;
  std::string data_;
};

TEST_F(DesktopWindow, RecordsRealInputAndQuitsOnTheCloseButton) {
  std::string rec = tempPath("rec.txt"), err = tempPath("rec-err.txt");
  Running game(startGame({"--record", rec, "--data-dir", data_}, err));
  Geometry g = findWindow(x_);
  ASSERT_NE(g.window, 0u) << readFile(err);
  ASSERT_GT(g.w, 0);

  // Into the window first: the pointer gives it the keys, as a click would.
  x_.xdotool("mousemove " + std::to_string(g.x + g.w / 2) + " " + std::to_string(g.y + g.h / 2));
  x_.xdotool("windowfocus --sync " + std::to_string(g.window));
  pause(200);
  x_.xdotool("keydown Right");
  pause(300);  // held across several frames; autorepeat must not add presses
  x_.xdotool("keyup Right");
  pause(150);
  int wx = g.w / 5, wy = g.h / 3;
  x_.xdotool("mousemove " + std::to_string(g.x + wx) + " " + std::to_string(g.y + wy));
  pause(150);
  x_.xdotool("click 1");
  pause(200);
  ASSERT_TRUE(Xlib(x_.display()).askToClose(g.window));
  int status = game.wait(20);
  EXPECT_EQ(status, 0) << readFile(err);

  // The intro asks for full screen, which this display without a window
  // manager cannot give: the window must keep the size it reports, or the
  // pointer lands somewhere else on the stage.
  auto p = desktop::stageFromWindow(wx, wy, g.w, g.h, g.w, g.h);
  ASSERT_TRUE(p);
  std::string move = "mousemove " + rt::formatNumber(p->x) + " " + rt::formatNumber(p->y);
  std::string script = readFile(rec);
  expectInOrder(script, {"keydown 39", "keyup 39", move, "mousedown", "mouseup"});
  // Held for 300 ms, the key went down once.
  EXPECT_EQ(script.find("keydown 39"), script.rfind("keydown 39")) << script;

  // The recording is itself a script that replays without a window.
  Result replay = runMurkvale({"--headless", "--script", rec, "--data-dir", data_}, {{"DISPLAY", nullptr}});
  EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
  fs::remove(rec);
  fs::remove(err);
}

TEST_F(DesktopWindow, HeldKeysAreReleasedWhenTheFocusGoesAway) {
  std::string rec = tempPath("focus.txt"), err = tempPath("focus-err.txt");
  Running game(startGame({"--record", rec, "--data-dir", data_}, err));
  Geometry g = findWindow(x_);
  ASSERT_NE(g.window, 0u) << readFile(err);
  x_.xdotool("mousemove " + std::to_string(g.x + g.w / 2) + " " + std::to_string(g.y + g.h / 2));
  x_.xdotool("windowfocus --sync " + std::to_string(g.window));
  pause(200);
  x_.xdotool("keydown Left keydown space");
  pause(200);
  Xlib x(x_.display());
  ASSERT_TRUE(x.focusNowhere());
  // The keys come up only where the game cannot see it; unless the focus
  // change releases them, the hero walks and fires for ever.
  pause(300);
  ASSERT_TRUE(x.askToClose(g.window));
  EXPECT_EQ(game.wait(20), 0) << readFile(err);
  x_.xdotool("keyup Left keyup space");
  std::string script = readFile(rec);
  expectInOrder(script, {"keydown 37", "keyup 37"});
  expectInOrder(script, {"keydown 32", "keyup 32"});
  fs::remove(rec);
  fs::remove(err);
}

TEST_F(DesktopWindow, PictureStaysLetterboxedThroughResizesAndHiding) {
  std::string script = tempPath("title.txt"), err = tempPath("title-err.txt");
  std::ofstream(script) << "goto 3\nwait 3\n";
  Running game(startGame({"--script", script, "--data-dir", data_}, err));
  Geometry g = findWindow(x_);
  ASSERT_NE(g.window, 0u) << readFile(err);
  std::string id = std::to_string(g.window);
  Xlib x(x_.display());
  // The server hands out only pictures of windows wholly on the screen.
  x_.xdotool("windowmove --sync " + id + " 0 0");
  g.x = g.y = 0;

  struct Size {
    int w, h;
    int bx0, by0, bx1, by1;  // a box inside one of the bars
    int sx0, sy0, sx1, sy1;  // a box inside the stage
  } sizes[] = {
      {900, 450, 0, 0, 170, 450, 200, 20, 700, 430},  // bars left and right
      {400, 600, 0, 0, 400, 130, 20, 150, 380, 450},  // bars above and below
      {1000, 800, 0, 0, 10, 800, 50, 50, 950, 750},   // nearly the whole screen
  };
  for (auto& z : sizes) {
    x_.xdotool("windowsize --sync " + id + " " + std::to_string(z.w) + " " + std::to_string(z.h));
    pause(400);
    Xlib::Picture p = x.grab(g.window);
    // A loaded machine (the sanitiser build beside other window tests) may
    // take longer to draw at the new size: wait for it, up to a few seconds.
    for (int waited = 400; waited < 5000 && p.w == z.w && p.h == z.h && p.lit(z.sx0, z.sy0, z.sx1, z.sy1) <= 0.9;
         waited += 100) {
      pause(100);
      p = x.grab(g.window);
    }
    ASSERT_EQ(p.w, z.w);
    ASSERT_EQ(p.h, z.h);
    if (z.bx1 > z.bx0) {
      EXPECT_EQ(p.lit(z.bx0, z.by0, z.bx1, z.by1), 0) << z.w << "x" << z.h << ": a bar is drawn on";
    }
    EXPECT_GT(p.lit(z.sx0, z.sy0, z.sx1, z.sy1), 0.9) << z.w << "x" << z.h << ": the stage is blank";
  }
  // Hidden and shown again, the picture comes back.
  x_.xdotool("windowunmap --sync " + id);
  pause(300);
  x_.xdotool("windowmap --sync " + id);
  pause(400);
  Xlib::Picture shown = x.grab(g.window);
  for (int waited = 400; waited < 5000 && shown.w == 1000 && shown.h == 800 && shown.lit(50, 50, 950, 750) <= 0.9;
       waited += 100) {
    pause(100);
    shown = x.grab(g.window);
  }
  ASSERT_EQ(shown.w, 1000);
  ASSERT_EQ(shown.h, 800);
  EXPECT_GT(shown.lit(50, 50, 950, 750), 0.9) << "blank after being shown again";

  // The title hides the system pointer and draws its own; over the bare
  // desktop the pointer shows as ever.
  x_.xdotool("mousemove 1279 799");
  pause(200);
  auto outside = x.cursorIsBlank();
  x_.xdotool("mousemove " + std::to_string(g.x + 500) + " " + std::to_string(g.y + 400));
  pause(300);
  auto inside = x.cursorIsBlank();
  ASSERT_TRUE(outside && inside) << "the X server does not tell the pointer's image";
  EXPECT_FALSE(*outside);
  EXPECT_TRUE(*inside) << "the system pointer shows over the game";
  ASSERT_TRUE(x.askToClose(g.window));
  EXPECT_EQ(game.wait(20), 0) << readFile(err);
  fs::remove(script);
  fs::remove(err);
}

TEST_F(DesktopWindow, ExitOnTheTitleScreenQuits) {
  // Where the EXIT button lies on the title screen, from a headless run.
  std::string script = tempPath("exit.txt"), err = tempPath("exit-err.txt");
  std::ofstream(script) << "goto 3\nwait 3\nbounds _root.exit\n";
  Result where = runMurkvale({"--headless", "--script", script, "--data-dir", data_}, {{"DISPLAY", nullptr}});
  double x0, x1, y0, y1;
  ASSERT_EQ(std::sscanf(where.out.c_str(), "_root.exit bounds = %lf %lf %lf %lf", &x0, &x1, &y0, &y1), 4)
      << where.out << where.err;

  // The same script in the window brings up the title; then a real click.
  Running game(startGame({"--script", script, "--data-dir", data_}, err));
  Geometry g = findWindow(x_);
  ASSERT_NE(g.window, 0u) << readFile(err);
  desktop::Viewport v = desktop::fitStage(g.w, g.h);
  int cx = g.x + int(v.x + (x0 + x1) / 2 * v.scale), cy = g.y + int(v.y + (y0 + y1) / 2 * v.scale);
  x_.xdotool("mousemove " + std::to_string(cx) + " " + std::to_string(cy));
  pause(150);
  x_.xdotool("click 1");
  EXPECT_EQ(game.wait(20), 0) << readFile(err);
  fs::remove(script);
  fs::remove(err);
}

// The frames a recording waits between two of its lines.
long long framesBetween(const std::string& script, const std::string& from, const std::string& to) {
  std::stringstream ss(script);
  std::string line;
  bool counting = false;
  long long frames = 0;
  while (std::getline(ss, line)) {
    if (!counting && line == from)
      counting = true;
    else if (counting && line == to)
      return frames;
    else if (counting && line.rfind("wait ", 0) == 0)
      frames += std::atoll(line.c_str() + 5);
  }
  return -1;
}

void focusGame(const Xvfb& x, const Geometry& g) {
  x.xdotool("mousemove " + std::to_string(g.x + g.w / 2) + " " + std::to_string(g.y + g.h / 2));
  x.xdotool("windowfocus --sync " + std::to_string(g.window));
  pause(200);
}

TEST_F(DesktopWindow, PauseHoldsTheFrameCycleAndKeepsKeysFromTheGame) {
  std::string rec = tempPath("pause.txt"), err = tempPath("pause-err.txt");
  Running game(startGame({"--record", rec, "--data-dir", data_}, err));
  Geometry g = findWindow(x_);
  ASSERT_NE(g.window, 0u) << readFile(err);
  focusGame(x_, g);
  x_.xdotool("key Right");
  pause(100);
  x_.xdotool("key p");
  pause(200);
  x_.xdotool("key Down");
  // Unpaused, this long would be some 45 frames.
  pause(1500);
  x_.xdotool("key p");
  x_.xdotool("key Left");
  pause(200);
  ASSERT_TRUE(Xlib(x_.display()).askToClose(g.window));
  EXPECT_EQ(game.wait(20), 0) << readFile(err);
  std::string script = readFile(rec);
  expectInOrder(script, {"keydown 39", "keyup 39", "keydown 37", "keyup 37"});
  EXPECT_EQ(script.find("keydown 40"), std::string::npos) << "a key pressed during the pause reached the game\n"
                                                          << script;
  EXPECT_EQ(script.find("keydown 80"), std::string::npos) << "P itself reached the game\n" << script;
  long long frames = framesBetween(script, "keyup 39", "keydown 37");
  EXPECT_GE(frames, 0) << script;
  EXPECT_LT(frames, 25) << "the game went on while paused\n" << script;
  fs::remove(rec);
  fs::remove(err);
}

TEST_F(DesktopWindow, LosingTheFocusPausesUntilThePlayerGoesOn) {
  std::string rec = tempPath("unfocus.txt"), err = tempPath("unfocus-err.txt");
  Running game(startGame({"--record", rec, "--data-dir", data_}, err));
  Geometry g = findWindow(x_);
  ASSERT_NE(g.window, 0u) << readFile(err);
  focusGame(x_, g);
  x_.xdotool("key Right");
  pause(100);
  Xlib x(x_.display());
  ASSERT_TRUE(x.focusNowhere());
  pause(1500);
  // Back in the window the game still waits for P: were it to go on by
  // itself, this second alone would be 30 frames.
  x_.xdotool("windowfocus --sync " + std::to_string(g.window));
  pause(1000);
  x_.xdotool("key p");
  x_.xdotool("key Left");
  pause(200);
  ASSERT_TRUE(x.askToClose(g.window));
  EXPECT_EQ(game.wait(20), 0) << readFile(err);
  std::string script = readFile(rec);
  long long frames = framesBetween(script, "keyup 39", "keydown 37");
  EXPECT_GE(frames, 0) << script;
  EXPECT_LT(frames, 25) << "the game went on without the focus\n" << script;
  fs::remove(rec);
  fs::remove(err);
}

TEST_F(DesktopWindow, SizeAndMuteComeBackNextTime) {
  std::string config = tempPath("settings.toml"), err = tempPath("settings-err.txt");
  {
    Running game(startGame({"--config", config, "--data-dir", data_}, err));
    Geometry g = findWindow(x_);
    ASSERT_NE(g.window, 0u) << readFile(err);
    x_.xdotool("windowsize --sync " + std::to_string(g.window) + " 700 600");
    pause(300);
    focusGame(x_, g);
    x_.xdotool("key m");
    pause(200);
    ASSERT_TRUE(Xlib(x_.display()).askToClose(g.window));
    EXPECT_EQ(game.wait(20), 0) << readFile(err);
  }
  std::string saved = readFile(config);
  EXPECT_NE(saved.find("width = 700\nheight = 600\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("mute = true"), std::string::npos) << saved;
  // This display cannot go full screen, so the window was left in one.
  EXPECT_NE(saved.find("fullscreen = false"), std::string::npos) << saved;
  {
    Running game(startGame({"--config", config, "--data-dir", data_}, err));
    Geometry g = findWindow(x_);
    ASSERT_NE(g.window, 0u) << readFile(err);
    EXPECT_EQ(g.w, 700);
    EXPECT_EQ(g.h, 600);
    // The class the menu entry names, so a desktop shows the window with it.
    EXPECT_EQ(std::strtoul(x_.xdotool("search --class '^murkvale$'").c_str(), nullptr, 10), g.window);
    ASSERT_TRUE(Xlib(x_.display()).askToClose(g.window));
    EXPECT_EQ(game.wait(20), 0) << readFile(err);
  }
  EXPECT_EQ(readFile(err), "") << "nothing to say about a good settings file";
  fs::remove(config);
  fs::remove(err);
}

TEST_F(DesktopWindow, ABrokenSettingsFileIsNamedAndTheGamePlays) {
  std::string config = tempPath("broken.toml"), err = tempPath("broken-err.txt");
  std::ofstream(config) << "[window\nwidth = = 3\n";
  Running game(startGame({"--config", config, "--data-dir", data_}, err));
  Geometry g = findWindow(x_);
  ASSERT_NE(g.window, 0u) << readFile(err);
  ASSERT_TRUE(Xlib(x_.display()).askToClose(g.window));
  EXPECT_EQ(game.wait(20), 0) << readFile(err);
  std::string said = readFile(err);
  EXPECT_EQ(said.rfind("murkvale: settings file " + config + " is broken (", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(readFile(config + ".bad"), "[window\nwidth = = 3\n");
  EXPECT_NE(readFile(config).find("[sound]"), std::string::npos) << "not replaced by the defaults";
  fs::remove(config);
  fs::remove(config + ".bad");
  fs::remove(err);
}

// Lines of standard error, for checks that a failure says one thing.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) out.push_back(line);
  return out;
}

// The width and height of a PNG file, or zeros.
std::pair<int, int> pngSize(const std::string& path) {
  std::ifstream png(path, std::ios::binary);
  unsigned char h[24] = {};
  png.read(reinterpret_cast<char*>(h), sizeof h);
  if (!png || std::string(reinterpret_cast<char*>(h + 1), 3) != "PNG") return {0, 0};
  return {h[16] << 24 | h[17] << 16 | h[18] << 8 | h[19], h[20] << 24 | h[21] << 16 | h[22] << 8 | h[23]};
}

TEST_F(DesktopWindow, F12SavesAScreenshotAtTheWindowsResolutionAndSaysWhere) {
  std::string err = tempPath("shot-err.txt");
  const std::string pictures = ownConfig() + "/pictures";
  fs::remove_all(pictures);
  Running game(startGame({"--data-dir", data_}, err));
  Geometry g = findWindow(x_);
  ASSERT_NE(g.window, 0u) << readFile(err);
  // A window of 1000 x 800 shows the stage at 800 / 450 of its size, bars
  // left and right; F12 keeps the stage at that size without the bars, and
  // Shift+F12 at the stage's own.
  x_.xdotool("windowsize --sync " + std::to_string(g.window) + " 1000 800");
  pause(400);
  focusGame(x_, g);
  x_.xdotool("key F12");
  pause(500);
  x_.xdotool("key shift+F12");
  pause(500);
  ASSERT_TRUE(Xlib(x_.display()).askToClose(g.window));
  EXPECT_EQ(game.wait(20), 0) << readFile(err);
  const std::vector<std::string> said = linesOf(readFile(err));
  ASSERT_EQ(said.size(), 2u) << readFile(err);
  const std::string lead = "murkvale: screenshot saved to ";
  const std::pair<int, int> sizes[] = {{978, 800}, {550, 450}};
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(said[i].rfind(lead + pictures + "/murkvale-", 0), 0u) << said[i];
    EXPECT_EQ(pngSize(said[i].substr(lead.size())), sizes[i]) << said[i];
  }
  fs::remove_all(pictures);
  fs::remove(err);
}

TEST(DesktopFaults, DisplayGoingAwayEndsTheGameInOneLine) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  // From the middle of start-up (connecting, opening the window, the first
  // picture) to well into the game.
  for (int ms : {150, 250, 350, 450, 2000}) {
    SCOPED_TRACE("server killed after " + std::to_string(ms) + " ms");
    Xvfb x;
    ASSERT_TRUE(x.start());
    std::string rec = tempPath("lost-rec.txt"), err = tempPath("lost-err.txt"), data = tempPath("lost-data");
    std::vector<std::string> argv{MURKVALE_BIN, "--record", rec, "--data-dir", data};
    Running game(spawn(argv,
                       {{"DISPLAY", x.display().c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_AUDIODRIVER", "dummy"}},
                       "/dev/null", err));
    pause(ms);
    // Well into the game: once the recording holds played frames (a loaded
    // machine may take longer than the pause to get there).
    for (int waited = 0; ms >= 2000 && waited < 20000 && readFile(rec).find("\nwait ") == std::string::npos;
         waited += 100)
      pause(100);
    x.kill();
    int status = game.wait(30);
    std::string said = readFile(err);
    EXPECT_EQ(status, 1) << "ends, and not with a crash or a hang:\n" << said;
    auto lines = linesOf(said);
    ASSERT_EQ(lines.size(), 1u) << said;
    EXPECT_NE(lines[0].find("display"), std::string::npos) << said;
    // A recording is written as the game goes, not only at a normal exit.
    if (ms >= 2000) {
      std::string script = readFile(rec);
      EXPECT_EQ(script.rfind("# recorded by murkvale --record\nseed ", 0), 0u) << script;
      EXPECT_NE(script.find("\nwait "), std::string::npos) << "the frames played so far: " << script;
    }
    fs::remove(rec);
    fs::remove(err);
    fs::remove_all(data);
  }
}

TEST_F(DesktopWindow, WindowDestroyedUnderTheGameEndsItInOneLine) {
  std::string err = tempPath("destroyed-err.txt");
  Running game(startGame({"--data-dir", data_}, err));
  Geometry g = findWindow(x_);
  ASSERT_NE(g.window, 0u) << readFile(err);
  // Not a window manager's polite request: the window itself is destroyed.
  x_.xdotool("windowclose " + std::to_string(g.window));
  int status = game.wait(20);
  std::string said = readFile(err);
  EXPECT_EQ(status, 1) << said;
  auto lines = linesOf(said);
  ASSERT_EQ(lines.size(), 1u) << said;
  EXPECT_NE(lines[0].find("the display refused the game's window"), std::string::npos) << said;
  fs::remove(err);
}

TEST_F(DesktopWindow, RecordingThatCannotBeWrittenIsReported) {
  std::string err = tempPath("full-err.txt");
  Running game(startGame({"--record", "/dev/full", "--data-dir", data_}, err));
  Geometry g = findWindow(x_);
  ASSERT_NE(g.window, 0u) << readFile(err);
  pause(1200);  // past the first second's write
  ASSERT_TRUE(Xlib(x_.display()).askToClose(g.window));
  EXPECT_EQ(game.wait(20), 1) << readFile(err);
  auto lines = linesOf(readFile(err));
  ASSERT_EQ(lines.size(), 1u) << readFile(err);
  EXPECT_NE(lines[0].find("murkvale: cannot write /dev/full: No space left on device"), std::string::npos) << lines[0];
  fs::remove(err);
}

// The sound device failing mid-run (here SDL's disk driver writing into a
// pipe whose reader goes away): one line, and the game plays on, silent.
TEST_F(DesktopWindow, SoundDeviceFailingMidRunLeavesTheGamePlayingSilent) {
  const std::string fifo = tempPath("sound.fifo"), err = tempPath("sound-err.txt"), out = tempPath("sound-out.txt");
  const std::string script = tempPath("sound.txt"), shot = tempPath("sound-after.png");
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Frame 4 is stage 1, with its music; the picture is taken well after the
  // device has gone.
  std::ofstream(script) << "stage 1 released\nwait 30\nkey space\nwait 150\nprint _root._currentframe\nscreenshot "
                        << shot << "\nwait 30\n";
  // Not inherited: the game must hold no reader of its own.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::vector<std::string> argv{MURKVALE_BIN, "--script", script, "--data-dir", data_};
  Running game(spawn(argv,
                     {{"DISPLAY", x_.display().c_str()},
                      {"WAYLAND_DISPLAY", nullptr},
                      {"SDL_AUDIODRIVER", "disk"},
                      {"SDL_DISKAUDIOFILE", fifo.c_str()}},
                     out, err));
  // Sound flows for a while: the device works before it fails.
  size_t bytes = 0, loud = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  while (std::chrono::steady_clock::now() < until) {
    pollfd pfd{reader, POLLIN, 0};
    if (::poll(&pfd, 1, 50) <= 0) continue;
    char buf[65536];
    ssize_t n = ::read(reader, buf, sizeof buf);
    if (n <= 0) continue;
    bytes += size_t(n);
    loud += size_t(std::count_if(buf, buf + n, [](char c) { return c != 0; }));
  }
  ::close(reader);
  EXPECT_GT(bytes, 100000u) << readFile(err);
  EXPECT_GT(loud, 0u) << "nothing was heard before the device failed";
  // Frames go on after the failure: the picture is taken, the window still
  // closes as it should.
  ASSERT_TRUE(testsupport::within(20, [&] { return fs::exists(shot) && fs::file_size(shot) > 0; })) << readFile(err);
  Geometry g = findWindow(x_);
  ASSERT_NE(g.window, 0u) << readFile(err);
  ASSERT_TRUE(Xlib(x_.display()).askToClose(g.window));
  EXPECT_EQ(game.wait(20), 0) << readFile(err);
  EXPECT_EQ(readFile(out), "_root._currentframe = 4\n");
  auto lines = linesOf(readFile(err));
  ASSERT_EQ(lines.size(), 1u) << readFile(err);
  EXPECT_EQ(lines[0], "murkvale: the sound device went away; playing silent");
  for (const std::string& f : {fifo, err, out, script, shot}) fs::remove(f);
}

// No display: one line that says so and points to --headless, status 1, and
// never a window nobody can see.
TEST(DesktopNoDisplay, SaysSoInOneLine) {
  struct Case {
    const char* what;
    Env env;
  } cases[] = {
      {"no display variables", {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}}},
      {"a display nobody serves", {{"DISPLAY", ":4711"}, {"WAYLAND_DISPLAY", nullptr}}},
      {"SDL's off-screen driver", {{"SDL_VIDEODRIVER", "offscreen"}}},
      {"SDL's dummy driver", {{"SDL_VIDEODRIVER", "dummy"}}},
  };
  std::string data = tempPath("nodisplay");
  for (auto& c : cases) {
    Result r = runMurkvale({"--data-dir", data}, c.env, 30);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << c.what << "\n" << r.err;
  }
  // A test may ask for the off-screen driver; then the first picture is
  // drawn and shown like any other.
  Result probe = runMurkvale({"--data-dir", data},
                             {{"SDL_VIDEODRIVER", "offscreen"},
                              {"MURKVALE_ALLOW_OFFSCREEN", "1"},
                              {"MURKVALE_STARTUP_PROBE", "1"},
                              {"SDL_AUDIODRIVER", "dummy"}},
                             30);
  EXPECT_EQ(probe.status, 0) << probe.err;
  EXPECT_NE(probe.err.find("first frame after"), std::string::npos) << probe.err;
  // Headless runs never touch the display.
  std::string script = tempPath("headless.txt");
  std::ofstream(script) << "wait 5\nexpect _root._currentframe >= 1\n";
  Result headless = runMurkvale({"--headless", "--script", script, "--data-dir", data},
                                {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}}, 30);
  EXPECT_EQ(headless.status, 0) << headless.out << headless.err;
  fs::remove(script);
  fs::remove_all(data);
}

// A machine without sound plays silent and says so once; the sound
// libraries' own complaints stay out of the user's terminal.
TEST(DesktopSound, NoDeviceIsOneLine) {
  std::string data = tempPath("nosound");
  Result r = runMurkvale({"--data-dir", data},
                         {{"SDL_VIDEODRIVER", "offscreen"},
                          {"MURKVALE_ALLOW_OFFSCREEN", "1"},
                          {"MURKVALE_STARTUP_PROBE", "1"},
                          {"SDL_AUDIODRIVER", "alsa"},
                          {"AUDIODEV", "murkvale_no_such_device"}},
                         30);
  EXPECT_EQ(r.status, 0) << r.err;
  std::stringstream lines(r.err);
  std::string first, second, more;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_EQ(first.rfind("murkvale: no sound device (", 0), 0u) << r.err;
  EXPECT_NE(first.find("); playing silent"), std::string::npos) << r.err;
  EXPECT_EQ(second.rfind("murkvale: first frame after", 0), 0u) << r.err;
  EXPECT_FALSE(std::getline(lines, more)) << r.err;
  fs::remove_all(data);
}

}  // namespace

namespace {

// The game in SDL's off-screen window with a silent device: enough for what
// happens as it quits, without a display.
std::vector<std::string> offscreenGame(const std::string& config, const std::string& script, const std::string& data) {
  return {MURKVALE_BIN, "--config", config, "--script", script, "--data-dir", data};
}
const Env kOffscreen{{"SDL_VIDEODRIVER", "offscreen"}, {"MURKVALE_ALLOW_OFFSCREEN", "1"}, {"SDL_AUDIODRIVER", "dummy"}};

// Told to end by a signal, the game quits as from its window: settings saved.
TEST(DesktopQuit, TermIntAndHangUpQuitCleanlyAndSave) {
  const std::string config = tempPath("signal.toml"), script = tempPath("signal.txt"), data = tempPath("signal-data");
  const std::string out = tempPath("signal-out.txt"), err = tempPath("signal-err.txt");
  std::ofstream(script) << "wait 3\nprint _root._currentframe\n";
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    fs::remove(config);
    fs::remove(out);
    const pid_t pid = spawn(offscreenGame(config, script, data), kOffscreen, out, err);
    Running game(pid);
    // Its frames run: the script has printed.
    ASSERT_TRUE(testsupport::within(30, [&] { return readFile(out).find("_root._currentframe") != std::string::npos; }))
        << readFile(err);
    ::kill(pid, sig);
    EXPECT_EQ(game.wait(20), 0) << readFile(err);
    EXPECT_NE(readFile(config).find("[window]\nwidth = "), std::string::npos) << "not saved: " << readFile(err);
    EXPECT_EQ(readFile(err), "");
  }
  fs::remove_all(data);
  for (const std::string& f : {config, script, out, err}) fs::remove(f);
}

// A sound device whose writes block for good (SDL's disk driver into a FIFO
// that is open but never read): quitting saves first and waits for the
// device only a moment.
TEST(DesktopQuit, ASoundDeviceThatNoLongerTakesSoundDoesNotHoldUpQuitting) {
  const std::string config = tempPath("stuck.toml"), script = tempPath("stuck.txt"), data = tempPath("stuck-data");
  const std::string out = tempPath("stuck-out.txt"), err = tempPath("stuck-err.txt"), fifo = tempPath("stuck.fifo");
  std::ofstream(script) << "wait 3\nprint _root._currentframe\n";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  Env env = kOffscreen;
  env["SDL_AUDIODRIVER"] = "disk";
  env["SDL_DISKAUDIOFILE"] = fifo.c_str();
  const pid_t pid = spawn(offscreenGame(config, script, data), env, out, err);
  Running game(pid);
  ASSERT_TRUE(testsupport::within(30, [&] { return readFile(out).find("_root._currentframe") != std::string::npos; }))
      << readFile(err);
  // The pipe fills within a fraction of a second; then SDL's thread waits.
  pause(1500);
  ::kill(pid, SIGTERM);
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(game.wait(30), 0) << readFile(err);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
  EXPECT_NE(readFile(config).find("[window]\nwidth = "), std::string::npos) << "not saved: " << readFile(err);
  EXPECT_EQ(readFile(err), "murkvale: the sound device does not answer; leaving it\n");
  ::close(reader);
  fs::remove_all(data);
  for (const std::string& f : {config, script, out, err, fifo}) fs::remove(f);
}

}  // namespace

namespace {

// Polls a file until it holds a line ending in `tail` after the first line
// ending in `after` (when given), for up to `seconds`.
bool waitForLine(const std::string& file, const std::string& tail, const std::string& after = "", double seconds = 30) {
  auto ends = [](const std::string& l, const std::string& t) {
    return l.size() >= t.size() && l.compare(l.size() - t.size(), t.size(), t) == 0;
  };
  for (double waited = 0; waited < seconds; waited += 0.1) {
    std::stringstream ss(readFile(file));
    bool armed = after.empty();
    for (std::string line; std::getline(ss, line);) {
      if (!armed && ends(line, after))
        armed = true;
      else if (armed && ends(line, tail))
        return true;
    }
    pause(100);
  }
  return false;
}

// A game in the window that begins on the given main-timeline frame and
// traces what it enters into out.
class Menus : public DesktopWindow {
 protected:
  pid_t startOn(int frame, const std::vector<std::string>& more = {}) {
    std::ofstream(script_) << "trace on\ngoto " << frame << "\nwait 2\n";
    std::vector<std::string> args{"--script", script_, "--data-dir", data_};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<std::string> argv{MURKVALE_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn(argv, {{"DISPLAY", x_.display().c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_AUDIODRIVER", "dummy"}},
                 out_, err_);
  }
  void TearDown() override {
    fs::remove(script_);
    fs::remove(out_);
    fs::remove(err_);
    DesktopWindow::TearDown();
  }
  // The window once it plays, with the keyboard's focus; 0 for no window.
  Geometry ready() {
    Geometry g = findWindow(x_);
    if (g.window) focusGame(x_, g);
    return g;
  }
  // A real click at a point of the stage.
  void clickStage(const Geometry& g, double x, double y) {
    const desktop::Viewport v = desktop::fitStage(g.w, g.h);
    x_.xdotool("mousemove " + std::to_string(g.x + int(v.x + x * v.scale)) + " " +
               std::to_string(g.y + int(v.y + y * v.scale)));
    pause(150);
    x_.xdotool("click 1");
  }
  // Keys one at a time, a little apart, as a person presses them.
  void keys(const std::vector<std::string>& names) {
    for (const std::string& k : names) {
      x_.xdotool("key " + k);
      pause(120);
    }
  }
  std::string script_ = tempPath("menus.txt"), out_ = tempPath("menus-out.txt"), err_ = tempPath("menus-err.txt");
};

TEST_F(Menus, KeysWorkTheGamesButtonsAndThePauseMenu) {
  struct Case {
    const char* what;
    int frame;  // where the game begins
    std::vector<std::string> keys;
    const char* reaches;
    double seconds;
  } cases[] = {
      // PLAY, after its black transition of 130 frames.
      {"Tab and Return press PLAY", 3, {"Tab", "Return"}, " frame 4", 30},
      {"Tab, Tab and Return press LOAD", 3, {"Tab", "Tab", "Return"}, " frame 18", 15},
      // The first arrow shows the ring on PLAY, then LOAD, OPTIONS and back
      // up to LOAD; space presses.
      {"the arrows and space", 3, {"Down", "Down", "Down", "Up", "space"}, " frame 18", 15},
      // Resume, Settings, Quit to title.
      {"Escape on a stage, then Quit to title", 4, {"Escape", "Down", "Down", "Return"}, " frame 3", 15},
      // P opens the menu, Return on Resume closes it, and the title plays on.
      {"P, then Resume", 3, {"p", "Return", "Tab", "Tab", "Return"}, " frame 18", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Running game(startOn(c.frame));
    Geometry g = ready();
    ASSERT_NE(g.window, 0u) << readFile(err_);
    keys(c.keys);
    EXPECT_TRUE(waitForLine(out_, c.reaches, " frame " + std::to_string(c.frame), c.seconds)) << readFile(out_);
    ASSERT_TRUE(Xlib(x_.display()).askToClose(g.window));
    EXPECT_EQ(game.wait(20), 0) << readFile(err_);
  }
}

TEST_F(Menus, ThePointerWorksThePauseMenuAndQuitGameEndsTheRun) {
  Running game(startOn(4));
  Geometry g = ready();
  ASSERT_NE(g.window, 0u) << readFile(err_);
  keys({"Escape"});
  // The pause menu's fourth row, as the window lays it out.
  desktop::Menu m;
  m.rows.resize(4);
  const rt::Rect quit = m.rowBox(3);
  clickStage(g, (quit.xmin + quit.xmax) / 2, (quit.ymin + quit.ymax) / 2);
  EXPECT_EQ(game.wait(20), 0) << readFile(err_);
}

TEST_F(Menus, ASaveOnTheLoadScreenSaysSavedForAWhile) {
  Running game(startOn(18));
  Geometry g = ready();
  ASSERT_NE(g.window, 0u) << readFile(err_);
  Xlib x(x_.display());
  const desktop::Viewport v = desktop::fitStage(g.w, g.h);
  // Pixels of the notice's pale text in the strip along the stage's foot.
  auto noticeInk = [&] {
    const Xlib::Picture p = x.grab(g.window);
    int on = 0;
    for (int y = int(v.y + 414 * v.scale); y < int(v.y + 438 * v.scale) && y < p.h; ++y)
      for (int xx = int(v.x + 225 * v.scale); xx < int(v.x + 325 * v.scale) && xx < p.w; ++xx) {
        const unsigned long c = p.at(xx, y);
        on += (c >> 16) > 0xe8 && ((c >> 8) & 0xff) > 0xdc && ((c >> 8) & 0xff) < 0xf0 && (c & 0xff) > 0xa8 &&
              (c & 0xff) < 0xc8;
      }
    return on;
  };
  const int before = noticeInk();
  // SAVE is the screen's first button.
  keys({"Tab", "Return"});
  int shown = 0;
  for (int waited = 0; waited < 2000 && shown <= before + 20; waited += 100) {
    pause(100);
    shown = noticeInk();
  }
  EXPECT_GT(shown, before + 20) << "no Saved notice";
  // Gone again after a couple of seconds.
  pause(2500);
  EXPECT_LE(noticeInk(), before + 5);
  ASSERT_TRUE(x.askToClose(g.window));
  EXPECT_EQ(game.wait(20), 0) << readFile(err_);
  EXPECT_TRUE(waitForLine(out_, "record write quonel a \"\"", "", 1)) << readFile(out_);
}

TEST_F(Menus, AKeyBoundInTheSettingsMenuSurvivesARestartAndAClashIsRefused) {
  const std::string config = tempPath("bind.toml"), rec = tempPath("bind-rec.txt");
  {
    Running game(startOn(4, {"--config", config}));
    Geometry g = ready();
    ASSERT_NE(g.window, 0u) << readFile(err_);
    // Settings; down past the six picture and sound rows and the keys of
    // left, right, jump and down to fire's; bind it to F.
    keys({"Escape", "Down", "Return"});
    keys(std::vector<std::string>(10, "Down"));
    keys({"Return", "f"});
    // Then jump (two rows up) to F as well: refused, jump keeps Up.
    keys({"Up", "Up", "Return", "f"});
    pause(300);
    ASSERT_TRUE(Xlib(x_.display()).askToClose(g.window));
    EXPECT_EQ(game.wait(20), 0) << readFile(err_);
  }
  const std::string saved = readFile(config);
  EXPECT_NE(saved.find("fire = \"F\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("jump = \"Up\""), std::string::npos) << saved;
  {
    // Next time F fires: the game gets the space bar's code from it.
    Running game(startGame({"--config", config, "--record", rec, "--data-dir", data_}, err_));
    Geometry g = ready();
    ASSERT_NE(g.window, 0u) << readFile(err_);
    keys({"f"});
    // A close that comes in the same poll as the key ends the run before the
    // key reaches a frame: wait until the record has it (synced each second).
    EXPECT_TRUE(waitForLine(rec, "keyup 32")) << readFile(rec);
    ASSERT_TRUE(Xlib(x_.display()).askToClose(g.window));
    EXPECT_EQ(game.wait(20), 0) << readFile(err_);
  }
  expectInOrder(readFile(rec), {"keydown 32", "keyup 32"});
  EXPECT_EQ(readFile(err_), "");
  fs::remove(config);
  fs::remove(rec);
}

TEST_F(Menus, TheOptionsPanelMarksTheQualityAndWindowInForce) {
  // Where the panel's buttons lie, from a headless run.
  std::ofstream(script_) << "goto 3\nwait 2\nset _root.sounder._visible true\nwait 2\n"
                            "bounds _root.sounder.low\nbounds _root.sounder.medium\nbounds _root.sounder.best\n"
                            "bounds _root.sounder.small\nbounds _root.sounder.large\n";
  Result where = runMurkvale({"--headless", "--script", script_, "--data-dir", data_}, {{"DISPLAY", nullptr}});
  std::map<std::string, std::array<double, 4>> box;
  for (const std::string& line : linesOf(where.out)) {
    char name[32];
    std::array<double, 4> b{};
    if (std::sscanf(line.c_str(), "_root.sounder.%31s bounds = %lf %lf %lf %lf", name, &b[0], &b[1], &b[2], &b[3]) == 5)
      box[name] = b;
  }
  ASSERT_EQ(box.size(), 5u) << where.out << where.err;

  std::vector<std::string> argv{MURKVALE_BIN, "--script", script_, "--data-dir", data_};
  Running game(spawn(argv,
                     {{"DISPLAY", x_.display().c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_AUDIODRIVER", "dummy"}},
                     out_, err_));
  Geometry g = findWindow(x_);
  ASSERT_NE(g.window, 0u) << readFile(err_);
  Xlib x(x_.display());
  const desktop::Viewport v = desktop::fitStage(g.w, g.h);
  // The share of the mark's orange along the bottom of a button.
  auto marked = [&](const std::string& name) {
    const Xlib::Picture p = x.grab(g.window);
    const auto& b = box.at(name);
    int n = 0, on = 0;
    for (int y = int(v.y + (b[3] - 1) * v.scale); y < int(v.y + (b[3] + 2) * v.scale); ++y)
      for (int xx = int(v.x + (b[0] + 6) * v.scale); xx < int(v.x + (b[1] - 6) * v.scale); ++xx, ++n) {
        if (xx < 0 || y < 0 || xx >= p.w || y >= p.h) continue;
        const unsigned long c = p.at(xx, y);
        on += (c >> 16) > 0xe0 && ((c >> 8) & 0xff) > 0x80 && ((c >> 8) & 0xff) < 0xb8 && (c & 0xff) < 0x60;
      }
    return n ? double(on) / n : 0;
  };
  auto expectMarks = [&](const std::set<std::string>& want) {
    // Drawn within a few frames.
    for (int waited = 0; waited < 3000 && marked(*want.begin()) < 0.5; waited += 100) pause(100);
    for (auto& [name, b] : box) EXPECT_EQ(marked(name) > 0.5, want.count(name) != 0) << name << " " << marked(name);
  };
  // The title chooses MEDIUM; this display cannot go full screen.
  expectMarks({"medium", "small"});
  // A real click on LOW moves the mark there.
  const auto& low = box.at("low");
  clickStage(g, (low[0] + low[1]) / 2, (low[2] + low[3]) / 2);
  pause(300);
  expectMarks({"low", "small"});
  ASSERT_TRUE(x.askToClose(g.window));
  EXPECT_EQ(game.wait(20), 0) << readFile(err_);
}

}  // namespace
