// The game in an SDL window: cairo draws the stage straight into the
// window's own pixel buffer, input goes to the player between frame cycles,
// and a fixed-step pacer keeps the game at 30 frames per second.
#include "runtime/desktop/desktop.h"

#include <SDL.h>
#include <cairo.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "runtime/desktop/audio_sdl.h"
#include "runtime/desktop/keys.h"
#include "runtime/desktop/pacer.h"
#include "runtime/desktop/pad.h"
#include "runtime/desktop/viewport.h"
#include "runtime/desktop/wm.h"
#include "runtime/render/render.h"

namespace desktop {

namespace {

// The sound device opens once the first picture is up (the intro's first
// frame sounds nothing); until then, and for good when there is none or it
// goes away, the game is heard through the silent stand-in, which answers
// as a device would.
class LateAudio : public rt::AudioDevice {
 public:
  explicit LateAudio(SdlAudio& sound) : sound_(sound) {}
  bool live = false;
  int start(const std::string& linkage, double offsetSeconds, int loops) override {
    return live ? sound_.start(linkage, offsetSeconds, loops) : silent_.start(linkage, offsetSeconds, loops);
  }
  void stop(int voice) override { live ? sound_.stop(voice) : silent_.stop(voice); }
  void stopAll() override { live ? sound_.stopAll() : silent_.stopAll(); }
  int playMusic(const std::string& path, bool& ok) override {
    return live ? sound_.playMusic(path, ok) : silent_.playMusic(path, ok);
  }

 private:
  SdlAudio& sound_;
  rt::NullAudio silent_;
};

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
      if (a == "true")
        fullscreen = true;
      else if (a == "false")
        fullscreen = false;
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

// What the window draws over the game: the pause, and a short notice.
struct Overlay {
  bool paused = false;
  std::string notice;
};

// Text of the window's own, centred at (cx, cy) in window pixels.
void windowText(cairo_t* cr, const std::string& text, double size, double cx, double cy, bool backing) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  double x = cx - ext.width / 2 - ext.x_bearing, y = cy - ext.height / 2 - ext.y_bearing;
  if (backing) {
    double pad = size * 0.4;
    cairo_set_source_rgba(cr, 0.05, 0.06, 0.12, 0.8);
    cairo_rectangle(cr, x + ext.x_bearing - pad, y + ext.y_bearing - pad, ext.width + 2 * pad, ext.height + 2 * pad);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0.95, 0.9, 0.72);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

void drawOverlay(cairo_t* cr, const Overlay& o, const Viewport& v) {
  if (v.scale <= 0) return;
  cairo_identity_matrix(cr);
  cairo_reset_clip(cr);
  const double w = rt::Player::kStageW * v.scale, h = rt::Player::kStageH * v.scale;
  if (o.paused) {
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_rectangle(cr, v.x, v.y, w, h);
    cairo_fill(cr);
    windowText(cr, "PAUSED", 48 * v.scale, v.x + w / 2, v.y + h / 2, false);
    windowText(cr, "P, Back or Start to go on", 14 * v.scale, v.x + w / 2, v.y + h / 2 + 44 * v.scale, false);
  }
  if (!o.notice.empty()) windowText(cr, o.notice, 12 * v.scale, v.x + w / 2, v.y + h - 24 * v.scale, true);
}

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
  bool present(rt::Player& player, const Overlay& overlay = {}) {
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
      drawOverlay(cr, overlay, v);
      cairo_destroy(cr);
      cairo_surface_flush(target);
    }
    if (ok && !direct) {
      SDL_Surface* src =
          SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(target), s->w, s->h, 32,
                                             cairo_image_surface_get_stride(target), SDL_PIXELFORMAT_RGB888);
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

  // The stage as the player sees it, without the window's overlay, at
  // 550 x 450 as a PNG.
  bool screenshot(rt::Player& player, const std::string& path, std::string& why) {
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, rt::Player::kStageW, rt::Player::kStageH);
    cairo_t* cr = cairo_create(img);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_rectangle(cr, 0, 0, rt::Player::kStageW, rt::Player::kStageH);
    cairo_clip(cr);
    renderer_.draw(player, cr, 1);
    cairo_destroy(cr);
    cairo_status_t st = cairo_surface_write_to_png(img, path.c_str());
    cairo_surface_destroy(img);
    if (st != CAIRO_STATUS_SUCCESS) why = cairo_status_to_string(st);
    return st == CAIRO_STATUS_SUCCESS;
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

  void queueKey(bool down, int code) { events_.push_back({Input::Key, down, code, 0, 0}); }
  // A pointer move in window coordinates, or straight in stage pixels.
  void queueMove(double wx, double wy) { events_.push_back({Input::Move, false, 0, wx, wy}); }
  void queueStageMove(double x, double y) { events_.push_back({Input::StageMove, false, 0, x, y}); }
  // The pointer's button, at wx, wy when given in window coordinates.
  void queueButton(bool down, std::optional<std::pair<double, double>> at) {
    if (at) queueMove(at->first, at->second);
    events_.push_back({Input::Button, down, 0, 0, 0});
  }
  // After the focus went away no release will come for what is held now.
  void releaseAllLater() { releaseAll_ = true; }
  // Pausing: what waits is dropped and what is held comes up at once, so
  // nothing is stuck down when the game goes on.
  void releaseAllNow() {
    events_.clear();
    releaseAll_ = true;
    deliver();
  }

  void deliver() {
    for (size_t i = 0; i < events_.size(); ++i) {
      const Input& e = events_[i];
      switch (e.kind) {
        case Input::Key: key(e.down, e.code); break;
        case Input::Move:
          // Only the last of a run of moves matters to the game.
          if (i + 1 < events_.size() && events_[i + 1].kind == Input::Move) break;
          if (auto p = window_.stagePoint(e.x, e.y)) moveTo(p->x, p->y);
          break;
        case Input::StageMove: moveTo(e.x, e.y); break;
        case Input::Button: button(e.down); break;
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
  struct Input {
    enum Kind { Key, Move, StageMove, Button } kind;
    bool down;
    int code;
    double x, y;
  };

  void key(bool down, int code) {
    if (code == 0) return;
    // Two keys of one code (both shift keys, both enter keys, a key and a
    // pad's button) make one press, released when the last of them goes up.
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
  void moveTo(double x, double y) {
    if (have_ && x == last_.x && y == last_.y) return;
    last_ = StagePoint{x, y};
    have_ = true;
    player_.mouseMove(x, y);
    driver_.onMouseMove(x, y);
  }
  void button(bool down) {
    if (down == buttonDown_) return;
    buttonDown_ = down;
    if (down)
      player_.mouseDown();
    else
      player_.mouseUp();
    driver_.onMouseButton(down);
  }

  rt::Player& player_;
  Driver& driver_;
  const GameWindow& window_;
  std::vector<Input> events_;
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

bool makeDirs(const std::string& p) {
  struct stat st;
  if (p.empty() || (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return true;
  auto slash = p.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !makeDirs(p.substr(0, slash))) return false;
  return ::mkdir(p.c_str(), 0755) == 0 || errno == EEXIST;
}

// murkvale-YYYYMMDD-HHMMSS.png in dir, with a number added when two come in
// one second.
std::string freshScreenshotPath(const std::string& dir) {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = dir + "/murkvale-" + stamp;
  std::string path = base + ".png";
  for (int n = 2; ::access(path.c_str(), F_OK) == 0; ++n) path = base + "-" + std::to_string(n) + ".png";
  return path;
}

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
  // The names a desktop matches against the menu entry to show the window
  // with its icon: the X11 class and the Wayland app id.
  ::setenv("SDL_VIDEO_X11_WMCLASS", "murkvale", 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", "org.murkvale.Murkvale", 0);

  // The drawings are parsed in the background while SDL connects to the
  // display and the window opens: the two are the slow parts of start-up
  // and share nothing. The first picture parses what it draws itself.
  render::Renderer renderer;
  renderer.startLoading(lib, opts.artDir);

  // A write to a display that has gone away would raise SIGPIPE and end the
  // game without a word; ignored, it is an error Xlib hands to our handler.
  std::signal(SIGPIPE, SIG_IGN);
  // Only when a display is named: a machine without X loads no Xlib.
  if (const char* d = std::getenv("DISPLAY"); d && *d) endOnDisplayLoss();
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
  std::string why;

  int w = 0, h = 0;
  initialSize(w, h);
  if (opts.windowWidth > 0 && opts.windowHeight > 0) {
    // As the player left it, but never larger than the desktop has room.
    w = std::max(opts.windowWidth, rt::Player::kStageW / 4);
    h = std::max(opts.windowHeight, rt::Player::kStageH / 4);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      w = std::min(w, usable.w);
      h = std::min(h, usable.h);
    }
  }
  SDL_Window* sdlWin = SDL_CreateWindow("Murkvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (!sdlWin) {
    std::cerr << "murkvale: cannot open a window (" << SDL_GetError()
              << "); use --headless --script FILE to run without one\n";
    return 1;
  }
  renderer.setStyle(opts.style);
  GameWindow window(sdlWin, renderer);
  SDL_SetWindowMinimumSize(sdlWin, rt::Player::kStageW / 4, rt::Player::kStageH / 4);
  SDL_StopTextInput();

  // Gamepads are a bonus: a machine where they cannot start plays without.
  Pads pads;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0 && !opts.padMappings.empty()) Pads::addMappings(opts.padMappings);

  SdlAudio sound(opts.soundDir, opts.prebuiltDir);
  LateAudio late(sound);
  rt::AudioDevice* audio = &late;
  int volume = std::clamp(opts.volume, 0, 100);
  bool muted = opts.muted;

  WindowHost host;
  rt::PlayerOptions po;
  po.seed = opts.seed;
  po.dataDir = opts.dataDir;
  po.musicDir = opts.musicDir;
  po.audio = audio;
  po.host = &host;
  rt::Player* pp = nullptr;
  if (opts.trace) po.trace = [&](const std::string& line) { opts.trace(pp ? pp->framesDone() : 0, line); };
  rt::Player player(lib, po);
  pp = &player;

  NoDriver noDriver;
  Driver& driver = opts.driver ? *opts.driver : noDriver;
  InputFeed input(player, driver, window);

  const uint64_t freq = SDL_GetPerformanceFrequency();
  FramePacer pacer(freq, rt::Player::kFps, kMaxCatchUp);
  bool minimised = false, redraw = false, quit = false, paused = false;
  bool ahead = false;  // what the next frame brings is still to picture
  Overlay overlay;
  uint64_t noticeUntil = 0;
  int lastW = w, lastH = h;  // the last size out of full screen

  auto isFullscreen = [&] {
    return (SDL_GetWindowFlags(sdlWin) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  };
  auto setFullscreen = [&](bool on) {
    // A request the desktop cannot carry out changes nothing.
    if (on && !canGoFullscreen(sdlWin)) return;
    SDL_SetWindowFullscreen(sdlWin, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    redraw = true;
  };
  auto notice = [&](const std::string& text) {
    overlay.notice = text;
    noticeUntil = SDL_GetPerformanceCounter() + freq * 2;
    redraw = true;
  };
  auto setPaused = [&](bool on) {
    if (on == paused) return;
    paused = on;
    overlay.paused = on;
    pads.setPaused(on);
    if (on)
      input.releaseAllNow();
    else
      pacer.reset(SDL_GetPerformanceCounter());
    redraw = true;
  };
  auto takeScreenshot = [&] {
    if (opts.screenshotDir.empty()) return;
    std::string err;
    if (!makeDirs(opts.screenshotDir)) {
      std::cerr << "murkvale: cannot save a screenshot (cannot create " << opts.screenshotDir << ")\n";
      return;
    }
    std::string path = freshScreenshotPath(opts.screenshotDir);
    if (window.screenshot(player, path, err)) {
      std::cerr << "murkvale: screenshot saved to " << path << "\n";
      notice("Screenshot saved to " + path);
    } else {
      std::cerr << "murkvale: cannot save a screenshot to " << path << " (" << err << ")\n";
    }
  };
  auto command = [&](Binding::What what) {
    switch (what) {
      case Binding::Pause: setPaused(!paused); break;
      case Binding::Mute:
        muted = !muted;
        sound.setVolume(muted ? 0 : volume);
        notice(muted ? "Sound off (M)" : "Sound on");
        break;
      case Binding::Fullscreen: setFullscreen(!isFullscreen()); break;
      case Binding::Screenshot: takeScreenshot(); break;
      case Binding::Code: break;
    }
  };

  auto applyHost = [&] {
    if (host.fullscreen) {
      setFullscreen(*host.fullscreen);
      host.fullscreen.reset();
      redraw = true;
    }
    if (host.redraw) redraw = true;
    host.redraw = false;
    if (host.quit) quit = true;
  };
  std::vector<PadInput> padInput;
  auto handle = [&](const SDL_Event& e) {
    padInput.clear();
    if (pads.handle(e, padInput)) {
      for (const PadInput& in : padInput) {
        if (in.kind == PadInput::Pause)
          setPaused(!paused);
        else if (in.kind == PadInput::Resume)
          setPaused(false);
        else if (paused)
          continue;
        else if (in.kind == PadInput::Key)
          input.queueKey(in.down, in.code);
        else
          input.queueButton(in.down, std::nullopt);
      }
      return;
    }
    switch (e.type) {
      case SDL_QUIT: quit = true; break;
      case SDL_AUDIODEVICEREMOVED:
        // Unplugged, or its sound server gone: the game goes on silent.
        if (!e.adevice.iscapture && late.live && sound.close()) {
          late.live = false;
          std::cerr << "murkvale: the sound device went away; playing silent\n";
        }
        break;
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
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!isFullscreen()) SDL_GetWindowSize(sdlWin, &lastW, &lastH);
            redraw = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESIZED: redraw = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // Nobody is watching: the game waits, and nothing stays held.
            input.releaseAllLater();
            setPaused(true);
            pacer.reset(SDL_GetPerformanceCounter());
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: pacer.reset(SDL_GetPerformanceCounter()); break;
          case SDL_WINDOWEVENT_CLOSE: quit = true; break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // A held key's autorepeat is not a new press.
        if (e.key.repeat) break;
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Keycode sym = e.key.keysym.sym;
        if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
          if (down) command(Binding::Fullscreen);
          break;
        }
        auto bound = opts.keys.find(int(sym));
        if (bound != opts.keys.end() && bound->second.what != Binding::Code) {
          if (down) command(bound->second.what);
          break;
        }
        if (paused) break;
        input.queueKey(down, bound != opts.keys.end() ? bound->second.code : runtimeKeyCode(sym));
        break;
      }
      case SDL_MOUSEMOTION:
        if (!paused) input.queueMove(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (!paused && e.button.button == SDL_BUTTON_LEFT)
          input.queueButton(e.type == SDL_MOUSEBUTTONDOWN, std::make_pair(double(e.button.x), double(e.button.y)));
        break;
    }
  };
  // The right stick moves the pointer a little every frame it is held.
  auto padPointer = [&] {
    double dx = 0, dy = 0;
    pads.pointerStep(dx, dy);
    if (dx == 0 && dy == 0) return;
    input.queueStageMove(std::clamp(player.pointerX() + dx, 0.0, double(rt::Player::kStageW)),
                         std::clamp(player.pointerY() + dy, 0.0, double(rt::Player::kStageH)));
  };

  player.start();
  window.present(player);
  ahead = true;
  const uint64_t firstFrame = SDL_GetPerformanceCounter();
  const long firstFrameAge = processAgeMs();
  if (!quietly([&] { return sound.open(why); }))
    std::cerr << "murkvale: no sound device (" << why << "); playing silent\n";
  else
    late.live = true;
  sound.setVolume(muted ? 0 : volume);
  if (envIs("MURKVALE_STARTUP_PROBE", "1")) {
    // For measuring start-up: report and leave once the first picture is up.
    std::cerr << "murkvale: first frame after " << (firstFrame - t0) * 1000.0 / freq << " ms in the window, "
              << firstFrameAge << " ms since the process started\n";
    return 0;
  }
  // A broken drawing stops the game before its first frame cycle.
  if (std::string loadWhy; !renderer.finishLoading(loadWhy)) {
    std::cerr << "murkvale: broken asset " << loadWhy << "\n";
    return 1;
  }
  // Parsing left much free memory behind in the heaps of its threads, as
  // does each screen the main timeline leaves: given back at once, it does
  // not pile up into the next screen's peak.
  ::malloc_trim(0);
  // Only once the first picture is up and the drawings are parsed: mapping
  // each big block of start-up on its own made it some 10 ms slower.
  render::mapBigBlocksApart();
  int screen = player.root().currentFrame();
  // Full screen as the player left it, over what the first frame asks.
  if (opts.fullscreen) host.fullscreen = *opts.fullscreen;
  // Host commands of the first frame (going full screen) only now: without
  // a window manager SDL waits 100 ms for one to answer, and the first
  // picture should not wait for that.
  applyHost();
  pacer.reset(SDL_GetPerformanceCounter());

  while (!quit) {
    uint64_t now = SDL_GetPerformanceCounter();
    if (!overlay.notice.empty() && now >= noticeUntil) {
      overlay.notice.clear();
      redraw = true;
    }
    if (paused) {
      // The frame cycle stands still; only the window is kept up.
      if (redraw && !minimised) {
        redraw = false;
        window.present(player, overlay);
      }
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100)) handle(e);
      continue;
    }
    uint64_t due = pacer.nextDue();
    if (now < due) {
      if (redraw && !minimised) {
        redraw = false;
        window.present(player, overlay);
        continue;
      }
      uint64_t perMs = std::max<uint64_t>(freq / 1000, 1);
      // The spare time of a frame pictures what the next brings (a new
      // screen, the next picture of an explosion), once a frame, leaving a
      // little for waking on time.
      if (ahead && !minimised) {
        ahead = false;
        double spare = double(due - now) / double(perMs) - render::kSpareMarginMs;
        if (spare > 0) renderer.prepare(player, spare);
        continue;
      }
      // Sleep until the step is due, waking for window events; rounding
      // up costs under a millisecond of lateness, never a busy wait, and
      // the pacer's schedule absorbs it.
      int ms = int(std::min<uint64_t>((due - now + perMs - 1) / perMs, 100));
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, ms)) handle(e);
      continue;
    }
    int steps = pacer.take(now);
    for (int i = 0; i < steps && !quit && !paused; ++i) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) handle(e);
      if (quit || paused) break;
      driver.beforeFrame(player);
      padPointer();
      input.deliver();
      player.step();
      driver.afterFrame(player);
      applyHost();
    }
    if (int shown = player.root().currentFrame(); shown != screen) {
      screen = shown;
      ::malloc_trim(0);
    }
    if (!quit && !minimised) {
      redraw = false;
      window.present(player, overlay);
      ahead = true;
    }
  }
  if (opts.final) {
    opts.final->width = lastW;
    opts.final->height = lastH;
    opts.final->fullscreen = isFullscreen();
    opts.final->volume = volume;
    opts.final->muted = muted;
  }
  return 0;
}

std::map<int, Binding> defaultBindings() {
  return {{SDLK_p, {Binding::Pause, 0}},
          {SDLK_m, {Binding::Mute, 0}},
          {SDLK_F11, {Binding::Fullscreen, 0}},
          {SDLK_F12, {Binding::Screenshot, 0}}};
}

}  // namespace desktop
