// The game in an SDL window: cairo draws the stage straight into the
// window's own pixel buffer, input goes to the player between frame cycles,
// and a fixed-step pacer keeps the game at 30 frames per second.
#include "runtime/desktop/desktop.h"

#include <SDL.h>
#include <cairo.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "runtime/desktop/audio_sdl.h"
#include "runtime/desktop/keys.h"
#include "runtime/desktop/pacer.h"
#include "runtime/desktop/viewport.h"
#include "runtime/desktop/wm.h"
#include "runtime/render/render.h"

namespace desktop {

namespace {

// A frame that falls further behind than this is a stall, not lag.
constexpr int kMaxCatchUp = 4;

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool envIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

// What the game's host commands ask of the window. The commands arrive in
// the middle of a frame cycle; the loop acts on them once the cycle is over.
class WindowHost : public rt::HostDevice {
 public:
  std::optional<bool> fullscreen;
  bool quit = false;
  bool redraw = false;

  void fscommand(const std::string& command, const std::string& arg) override {
    std::string cmd = lower(command), a = lower(arg);
    if (cmd == "fullscreen") {
      if (a == "true") fullscreen = true;
      else if (a == "false") fullscreen = false;
    } else if (cmd == "quit") {
      quit = true;
    }
    // "allowscale" false asks for an undistorted stage, which the
    // letterbox always gives; "showmenu" and "trapallkeys" ask that every
    // key reach the game, and the window keeps no key for itself.
  }
  void hideMouse() override { SDL_ShowCursor(SDL_DISABLE); }
  void qualityChanged(const std::string&) override { redraw = true; }
};

struct SdlVideo {
  bool up = false;
  ~SdlVideo() {
    if (up) SDL_Quit();
  }
};

class GameWindow {
 public:
  GameWindow(SDL_Window* w, render::Renderer& r) : win_(w), renderer_(r) {}
  ~GameWindow() {
    if (scratch_) cairo_surface_destroy(scratch_);
    SDL_DestroyWindow(win_);
  }
  SDL_Window* sdl() const { return win_; }

  // Draws the current picture and shows it. False when the window has no
  // buffer to draw into (it is being resized or hidden).
  bool present(rt::Player& player) {
    SDL_Surface* s = SDL_GetWindowSurface(win_);
    if (!s || s->w <= 0 || s->h <= 0) return false;
    drawW_ = s->w;
    drawH_ = s->h;
    // SDL's XRGB and ARGB formats are cairo's RGB24 word for word, so cairo
    // paints the window's buffer itself; anything else goes via a copy.
    Uint32 f = s->format->format;
    bool direct = f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    cairo_surface_t* target = nullptr;
    if (direct) {
      target = cairo_image_surface_create_for_data(static_cast<unsigned char*>(s->pixels), CAIRO_FORMAT_RGB24, s->w,
                                                   s->h, s->pitch);
    } else {
      if (!scratch_ || cairo_image_surface_get_width(scratch_) != s->w ||
          cairo_image_surface_get_height(scratch_) != s->h) {
        if (scratch_) cairo_surface_destroy(scratch_);
        scratch_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s->w, s->h);
      }
      target = cairo_surface_reference(scratch_);
    }
    bool ok = cairo_surface_status(target) == CAIRO_STATUS_SUCCESS;
    if (ok) {
      cairo_t* cr = cairo_create(target);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_paint(cr);
      Viewport v = fitStage(s->w, s->h);
      if (v.scale > 0) {
        cairo_translate(cr, v.x, v.y);
        cairo_scale(cr, v.scale, v.scale);
        cairo_rectangle(cr, 0, 0, rt::Player::kStageW, rt::Player::kStageH);
        cairo_clip(cr);
        renderer_.draw(player, cr, v.scale);
      }
      cairo_destroy(cr);
      cairo_surface_flush(target);
    }
    if (ok && !direct) {
      SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
          cairo_image_surface_get_data(target), s->w, s->h, 32, cairo_image_surface_get_stride(target),
          SDL_PIXELFORMAT_RGB888);
      if (src) {
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(src, nullptr, s, nullptr);
        SDL_FreeSurface(src);
      }
    }
    cairo_surface_destroy(target);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return ok && SDL_UpdateWindowSurface(win_) == 0;
  }

  // The pointer against the picture last shown, so a click lands on what
  // the player saw even where SDL's buffer is not at the drawable size.
  std::optional<StagePoint> stagePoint(double wx, double wy) const {
    int ww = 0, wh = 0, dw = drawW_, dh = drawH_;
    SDL_GetWindowSize(win_, &ww, &wh);
    if (dw <= 0 || dh <= 0) SDL_GetWindowSizeInPixels(win_, &dw, &dh);
    return stageFromWindow(wx, wy, ww, wh, dw, dh);
  }

 private:
  SDL_Window* win_;
  render::Renderer& renderer_;
  cairo_surface_t* scratch_ = nullptr;
  int drawW_ = 0, drawH_ = 0;
};

// Hands the window's input to the player between frame cycles, and tells
// the driver so a recording sees exactly what the player saw.
class InputFeed {
 public:
  InputFeed(rt::Player& p, Driver& d, const GameWindow& w) : player_(p), driver_(d), window_(w) {}

  void queue(const SDL_Event& e) { events_.push_back(e); }
  // After the focus went away no release will come for what is held now.
  void releaseAllLater() { releaseAll_ = true; }

  void deliver() {
    for (size_t i = 0; i < events_.size(); ++i) {
      const SDL_Event& e = events_[i];
      switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: key(e.type == SDL_KEYDOWN, runtimeKeyCode(e.key.keysym.sym)); break;
        case SDL_MOUSEMOTION:
          // Only the last of a run of moves matters to the game.
          if (i + 1 < events_.size() && events_[i + 1].type == SDL_MOUSEMOTION) break;
          moveTo(e.motion.x, e.motion.y);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.button != SDL_BUTTON_LEFT) break;
          moveTo(e.button.x, e.button.y);
          button(e.type == SDL_MOUSEBUTTONDOWN);
          break;
      }
    }
    events_.clear();
    if (releaseAll_) {
      releaseAll_ = false;
      for (auto& [code, count] : held_) {
        player_.keyUp(code);
        driver_.onKey(false, code);
      }
      held_.clear();
      button(false);
    }
  }

 private:
  void key(bool down, int code) {
    if (code == 0) return;
    // Two keys of one code (both shift keys, both enter keys) make one
    // press, released when the last of them goes up.
    if (down) {
      if (held_[code]++ > 0) return;
      player_.keyDown(code);
    } else {
      auto it = held_.find(code);
      if (it == held_.end() || --it->second > 0) return;
      held_.erase(it);
      player_.keyUp(code);
    }
    driver_.onKey(down, code);
  }
  void moveTo(double wx, double wy) {
    auto p = window_.stagePoint(wx, wy);
    if (!p || (have_ && p->x == last_.x && p->y == last_.y)) return;
    last_ = *p;
    have_ = true;
    player_.mouseMove(p->x, p->y);
    driver_.onMouseMove(p->x, p->y);
  }
  void button(bool down) {
    if (down == buttonDown_) return;
    buttonDown_ = down;
    if (down) player_.mouseDown();
    else player_.mouseUp();
    driver_.onMouseButton(down);
  }

  rt::Player& player_;
  Driver& driver_;
  const GameWindow& window_;
  std::vector<SDL_Event> events_;
  std::map<int, int> held_;
  bool releaseAll_ = false;
  bool buttonDown_ = false;
  bool have_ = false;
  StagePoint last_{0, 0};
};

// The largest whole multiple of the stage that leaves room around it on the
// desktop, so the game is not a postage stamp on a large screen.
void initialSize(int& w, int& h) {
  int k = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    k = int(std::min(usable.w * 0.85 / rt::Player::kStageW, usable.h * 0.85 / rt::Player::kStageH));
    k = std::clamp(k, 1, 4);
  }
  w = rt::Player::kStageW * k;
  h = rt::Player::kStageH * k;
}

struct NoDriver : Driver {};

// Runs f with standard error silenced. Opening the display or the sound
// device, the libraries SDL tries on the way (Wayland, ALSA) print their own
// complaints; the user should get our one line only, and SDL_GetError or the
// device's reason keeps the cause.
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

// How long ago the process started, to the kernel's 10 ms clock tick; -1
// when unknown.
long processAgeMs() {
  std::ifstream f("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  // Field 22 is the start time; the text after the name begins at field 3.
  for (int i = 3; i <= 22 && (rest >> field); ++i) {
  }
  timespec now;
  long tick = ::sysconf(_SC_CLK_TCK);
  if (field.empty() || tick <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
  double started = std::strtod(field.c_str(), nullptr) / double(tick);
  return long(std::lround((now.tv_sec + now.tv_nsec / 1e9 - started) * 1000));
}

}  // namespace

int run(const rt::Library& lib, const Options& opts) {
  const uint64_t t0 = SDL_GetPerformanceCounter();
  // Without a GPU, SDL's default on X11 probes OpenGL with a hidden window
  // before it settles for the shared-memory buffer; the probe alone costs a
  // few hundred milliseconds and tens of megabytes. Cairo draws on the CPU
  // anyway, so the plain buffer is what we want. The environment still wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "Murkvale");

  // The drawings are parsed while SDL connects to the display: the two are
  // the slow parts of start-up and share nothing.
  render::Renderer renderer;
  std::string loadWhy;
  bool loaded = false;
  std::thread loader([&] { loaded = renderer.load(lib, opts.artDir, loadWhy); });
  struct Join {
    std::thread& t;
    ~Join() {
      if (t.joinable()) t.join();
    }
  } joinLoader{loader};

  SdlVideo video;
  if (!quietly([] { return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0; })) {
    std::cerr << "murkvale: no display to open a window on (" << SDL_GetError()
              << "); use --headless --script FILE to run without one\n";
    return 1;
  }
  video.up = true;
  // SDL's off-screen and dummy drivers would give a window nobody can see.
  std::string driverName = lower(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
  if ((driverName == "offscreen" || driverName == "dummy" || driverName == "evdev") &&
      !envIs("MURKVALE_ALLOW_OFFSCREEN", "1")) {
    std::cerr << "murkvale: no display to open a window on (no X11 or Wayland display found); use --headless "
                 "--script FILE to run without one\n";
    return 1;
  }
  // A broken asset stops the game before a window appears.
  loader.join();
  std::string why;
  if (!loaded) {
    std::cerr << "murkvale: broken asset " << loadWhy << "\n";
    return 1;
  }

  int w = 0, h = 0;
  initialSize(w, h);
  SDL_Window* sdlWin = SDL_CreateWindow("Murkvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (!sdlWin) {
    std::cerr << "murkvale: cannot open a window (" << SDL_GetError()
              << "); use --headless --script FILE to run without one\n";
    return 1;
  }
  GameWindow window(sdlWin, renderer);
  SDL_SetWindowMinimumSize(sdlWin, rt::Player::kStageW / 4, rt::Player::kStageH / 4);
  SDL_StopTextInput();

  SdlAudio sound(opts.soundDir, opts.prebuiltDir);
  rt::AudioDevice* audio = &sound;
  if (!quietly([&] { return sound.open(why); })) {
    std::cerr << "murkvale: no sound device (" << why << "); playing silent\n";
    audio = nullptr;
  }

  WindowHost host;
  rt::PlayerOptions po;
  po.seed = opts.seed;
  po.dataDir = opts.dataDir;
  po.musicDir = opts.musicDir;
  po.audio = audio;
  po.host = &host;
  rt::Player* pp = nullptr;
  if (opts.trace)
    po.trace = [&](const std::string& line) { opts.trace(pp ? pp->framesDone() : 0, line); };
  rt::Player player(lib, po);
  pp = &player;

  NoDriver noDriver;
  Driver& driver = opts.driver ? *opts.driver : noDriver;
  InputFeed input(player, driver, window);

  const uint64_t freq = SDL_GetPerformanceFrequency();
  FramePacer pacer(freq, rt::Player::kFps, kMaxCatchUp);
  bool minimised = false, redraw = false, quit = false;

  auto applyHost = [&] {
    if (host.fullscreen) {
      // A request the desktop cannot carry out changes nothing.
      if (!*host.fullscreen || canGoFullscreen(sdlWin))
        SDL_SetWindowFullscreen(sdlWin, *host.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      host.fullscreen.reset();
      redraw = true;
    }
    if (host.redraw) redraw = true;
    host.redraw = false;
    if (host.quit) quit = true;
  };
  auto handle = [&](const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: quit = true; break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: minimised = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
            minimised = false;
            redraw = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: redraw = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            input.releaseAllLater();
            pacer.reset(SDL_GetPerformanceCounter());
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: pacer.reset(SDL_GetPerformanceCounter()); break;
          case SDL_WINDOWEVENT_CLOSE: quit = true; break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // A held key's autorepeat is not a new press.
        if (!e.key.repeat) input.queue(e);
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: input.queue(e); break;
    }
  };

  player.start();
  window.present(player);
  if (envIs("MURKVALE_STARTUP_PROBE", "1")) {
    // For measuring start-up: report and leave once the first picture is up.
    std::cerr << "murkvale: first frame after " << (SDL_GetPerformanceCounter() - t0) * 1000.0 / freq
              << " ms in the window, " << processAgeMs() << " ms since the process started\n";
    return 0;
  }
  // Host commands of the first frame (going full screen) only now: without
  // a window manager SDL waits 100 ms for one to answer, and the first
  // picture should not wait for that.
  applyHost();
  pacer.reset(SDL_GetPerformanceCounter());

  while (!quit) {
    uint64_t now = SDL_GetPerformanceCounter();
    uint64_t due = pacer.nextDue();
    if (now < due) {
      if (redraw && !minimised) {
        redraw = false;
        window.present(player);
        continue;
      }
      // Sleep until the step is due, waking for window events; rounding
      // up costs under a millisecond of lateness, never a busy wait, and
      // the pacer's schedule absorbs it.
      uint64_t perMs = std::max<uint64_t>(freq / 1000, 1);
      int ms = int(std::min<uint64_t>((due - now + perMs - 1) / perMs, 100));
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, ms)) handle(e);
      continue;
    }
    int steps = pacer.take(now);
    for (int i = 0; i < steps && !quit; ++i) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) handle(e);
      if (quit) break;
      driver.beforeFrame(player);
      input.deliver();
      player.step();
      driver.afterFrame(player);
      applyHost();
    }
    if (!quit && !minimised) {
      redraw = false;
      window.present(player);
    }
  }
  return 0;
}

}  // namespace desktop
