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
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "runtime/desktop/audio_sdl.h"
#include "runtime/desktop/keys.h"
#include "runtime/desktop/menus.h"
#include "runtime/desktop/pacer.h"
#include "runtime/desktop/pad.h"
#include "runtime/desktop/quiet.h"
#include "runtime/desktop/viewport.h"
#include "runtime/desktop/wm.h"
#include "runtime/files.h"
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

// The main timeline's label of the title, where Quit to title goes.
constexpr const char* kTitle = "menu";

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
  void recordsSaved() override { saved = true; }
  bool saved = false;
};

struct SdlVideo {
  bool up = false;
  ~SdlVideo() {
    if (!up) return;
    // A sound device left closing in the background must not be closed
    // again: that would wait for it after all.
    if (SdlAudio::leftClosing())
      SDL_QuitSubSystem(SDL_INIT_EVERYTHING & ~SDL_INIT_AUDIO);
    else
      SDL_Quit();
  }
};

// What the window draws over the game: its menu, the focus ring over the
// game's buttons, and a short notice.
struct Overlay {
  const Menu* menu = nullptr;
  std::optional<rt::Rect> ring;
  std::vector<rt::Rect> marks;  // the game's choices in force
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
  const double w = rt::Player::kStageW * v.scale, h = rt::Player::kStageH * v.scale;
  for (const rt::Rect& m : o.marks) drawChoiceMark(cr, v, m);
  if (o.menu)
    o.menu->draw(cr, v);
  else if (o.ring)
    drawFocusRing(cr, v, *o.ring);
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

  // What the window draws over the stage, in window pixels, given where
  // the stage sits in it.
  using Over = std::function<void(cairo_t*, const Viewport&)>;

  // Draws the current picture, then `over` on top, and shows it. False when
  // the window has no buffer to draw into (it is being resized or hidden).
  bool present(rt::Player& player, const Over& over = {}) {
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
      Viewport v = fitStage(s->w, s->h);
      // Black round the stage (all over when there is none); under it, only
      // where nothing covers it.
      render::paintBars(cr, s->w, s->h, v.x, v.y, v.x + rt::Player::kStageW * v.scale,
                        v.y + rt::Player::kStageH * v.scale);
      if (v.scale > 0) {
        cairo_translate(cr, v.x, v.y);
        cairo_scale(cr, v.scale, v.scale);
        cairo_rectangle(cr, 0, 0, rt::Player::kStageW, rt::Player::kStageH);
        cairo_clip(cr);
        renderer_.draw(player, cr, v.scale, render::Renderer::Under::Black);
      }
      if (over && v.scale > 0) {
        cairo_identity_matrix(cr);
        cairo_reset_clip(cr);
        over(cr, v);
      }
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

  // The stage as the player sees it, without the window's overlay, as a
  // PNG: at the window's own resolution without its bars, or at 550 x 450.
  bool screenshot(rt::Player& player, bool stageSized, std::string& png, std::string& why) {
    const Viewport v = fitStage(drawW_, drawH_);
    const double scale = stageSized || v.scale <= 0 ? 1 : v.scale;
    const int w = std::max(1, int(std::lround(rt::Player::kStageW * scale)));
    const int h = std::max(1, int(std::lround(rt::Player::kStageH * scale)));
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(img);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, rt::Player::kStageW, rt::Player::kStageH);
    cairo_clip(cr);
    renderer_.draw(player, cr, scale);
    cairo_destroy(cr);
    png.clear();
    cairo_status_t st = cairo_surface_write_to_png_stream(
        img,
        [](void* out, const unsigned char* data, unsigned int n) {
          static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), n);
          return CAIRO_STATUS_SUCCESS;
        },
        &png);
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

// murkvale-YYYYMMDD-HHMMSS.png, the n-th of that second with "-n" added.
std::function<std::string(int)> screenshotNames() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string("murkvale-") + stamp;
  return [base](int n) { return n == 1 ? base + ".png" : base + "-" + std::to_string(n) + ".png"; };
}

// SDL turns SIGINT and SIGTERM into a quit; a hang-up (the terminal closed
// under the game) ends it the same way, with its settings saved.
volatile std::sig_atomic_t gHangUp = 0;
void onHangUp(int) { gHangUp = 1; }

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

// One windowed run of the game, as a game engine's main loop: set up once,
// then turn over events, frame steps and present until the game or the
// player quits. Each part is a member function below, in that order, and
// owns what its comment says; the state they share is the window's (pause,
// minimised, what needs redrawing), never the game's.
class Session {
 public:
  Session(const rt::Library& lib, const Options& opts) : lib_(lib), opts_(opts) {}

  // The process exit status.
  int run() {
    if (std::optional<int> status = setUp()) return *status;
    while (!quit_ && !gHangUp) {
      const uint64_t now = SDL_GetPerformanceCounter();
      expireNotice(now);
      if (paused_) {
        // The frame cycle stands still; only the window is kept up.
        presentIfAsked();
        waitForEvent(100);
        continue;
      }
      const uint64_t due = pacer_->nextDue();
      if (now < due) {
        betweenFrames(now, due);
        continue;
      }
      stepFrames(now);
      if (!quit_ && !minimised_) {
        redraw_ = false;
        present();
        ahead_ = true;
      }
    }
    finish();
    return 0;
  }

 private:
  // ---- Set-up: the display, the window, pads, sound and the player, up to
  // the first picture. A status when the run ends there.
  std::optional<int> setUp() {
    t0_ = SDL_GetPerformanceCounter();
    hints();
    // The drawings are parsed in the background while SDL connects to the
    // display and the window opens: the two are the slow parts of start-up
    // and share nothing. The first picture parses what it draws itself.
    renderer_.startLoading(lib_, opts_.artDir);
    if (!openDisplay() || !openWindow()) return 1;
    startGame();
    return firstPicture();
  }

  static void hints() {
    // Without a GPU, SDL's default on X11 probes OpenGL with a hidden window
    // before it settles for the shared-memory buffer; the probe alone costs a
    // few hundred milliseconds and tens of megabytes. Cairo draws on the CPU
    // anyway, so the plain buffer is what we want. The environment still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, "Murkvale");
  }

  bool openDisplay() {
    // A write to a display that has gone away would raise SIGPIPE and end the
    // game without a word; ignored, it is an error Xlib hands to our handler.
    std::signal(SIGPIPE, SIG_IGN);
    gHangUp = 0;
    std::signal(SIGHUP, onHangUp);
    // Only when a display is named: a machine without X loads no Xlib.
    if (const char* d = std::getenv("DISPLAY"); d && *d) endOnDisplayLoss();
    if (!quietly([] { return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0; })) {
      std::cerr << "murkvale: no display to open a window on (" << SDL_GetError()
                << "); use --headless --script FILE to run without one\n";
      return false;
    }
    video_.up = true;
    freq_ = SDL_GetPerformanceFrequency();
    // SDL's off-screen and dummy drivers would give a window nobody can see.
    std::string driverName = lower(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
    if ((driverName == "offscreen" || driverName == "dummy" || driverName == "evdev") &&
        !envIs("MURKVALE_ALLOW_OFFSCREEN", "1")) {
      std::cerr << "murkvale: no display to open a window on (no X11 or Wayland display found); use --headless "
                   "--script FILE to run without one\n";
      return false;
    }
    return true;
  }

  bool openWindow() {
    int w = 0, h = 0;
    initialSize(w, h);
    if (opts_.windowWidth > 0 && opts_.windowHeight > 0) {
      // As the player left it, but never larger than the desktop has room.
      w = std::max(opts_.windowWidth, rt::Player::kStageW / 4);
      h = std::max(opts_.windowHeight, rt::Player::kStageH / 4);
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
      return false;
    }
    lastW_ = w;
    lastH_ = h;
    renderer_.setStyle(opts_.style);
    window_.emplace(sdlWin, renderer_);
    SDL_SetWindowMinimumSize(sdlWin, rt::Player::kStageW / 4, rt::Player::kStageH / 4);
    SDL_StopTextInput();
    return true;
  }

  // Pads, the sound (still silent) and the player with its input feed.
  void startGame() {
    // Gamepads are a bonus: a machine where they cannot start plays without.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0 && !opts_.padMappings.empty())
      Pads::addMappings(opts_.padMappings);
    sound_.emplace(opts_.soundDir, opts_.prebuiltDir);
    late_.emplace(*sound_);
    volume_ = std::clamp(opts_.volume, 0, 100);
    music_ = std::clamp(opts_.musicVolume, 0, 100);
    effects_ = std::clamp(opts_.effectsVolume, 0, 100);
    muted_ = opts_.muted;
    keys_ = opts_.keys;
    style_ = opts_.style;

    rt::PlayerOptions po;
    po.seed = opts_.seed;
    po.dataDir = opts_.dataDir;
    po.musicDir = opts_.musicDir;
    po.audio = &*late_;
    po.host = &host_;
    if (opts_.trace)
      po.trace = [this](const std::string& line) { opts_.trace(player_ ? player_->framesDone() : 0, line); };
    player_.emplace(lib_, po);
    driver_ = opts_.driver ? opts_.driver : &noDriver_;
    input_.emplace(*player_, *driver_, *window_);
    pacer_.emplace(freq_, rt::Player::kFps, kMaxCatchUp);
  }

  // The first frame shown as soon as it can be, then what may wait for it:
  // the sound device, the rest of the drawings, full screen.
  std::optional<int> firstPicture() {
    player_->start();
    window_->present(*player_);
    ahead_ = true;
    const uint64_t firstFrame = SDL_GetPerformanceCounter();
    const long firstFrameAge = processAgeMs();
    std::string why;
    if (!sound_->open(why))
      std::cerr << "murkvale: no sound device (" << why << "); playing silent\n";
    else
      late_->live = true;
    applyVolume();
    if (envIs("MURKVALE_STARTUP_PROBE", "1")) {
      // For measuring start-up: report and leave once the first picture is up.
      std::cerr << "murkvale: first frame after " << (firstFrame - t0_) * 1000.0 / freq_ << " ms in the window, "
                << firstFrameAge << " ms since the process started\n";
      return 0;
    }
    // A broken drawing stops the game before its first frame cycle.
    if (std::string loadWhy; !renderer_.finishLoading(loadWhy)) {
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
    screen_ = player_->root().currentFrame();
    // Full screen as the player left it, over what the first frame asks.
    if (opts_.fullscreen) host_.fullscreen = *opts_.fullscreen;
    // Host commands of the first frame (going full screen) only now: without
    // a window manager SDL waits 100 ms for one to answer, and the first
    // picture should not wait for that.
    applyHost();
    pacer_->reset(SDL_GetPerformanceCounter());
    return std::nullopt;
  }

  // ---- Events: everything SDL delivers. The window's own keys, pause,
  // focus and size act at once; what is for the game is queued in the input
  // feed, which hands it over between frame cycles.
  void waitForEvent(int ms) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) handle(e);
  }
  void pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
  }

  void handle(const SDL_Event& e) {
    padInput_.clear();
    if (pads_.handle(e, padInput_)) {
      for (const PadInput& in : padInput_) onPad(in);
      return;
    }
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_AUDIODEVICEREMOVED:
        // Unplugged, or its sound server gone: the game goes on silent.
        if (!e.adevice.iscapture && late_->live && sound_->close()) {
          late_->live = false;
          std::cerr << "murkvale: the sound device went away; playing silent\n";
        }
        break;
      case SDL_WINDOWEVENT: onWindow(e.window); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: onKey(e.key); break;
      case SDL_MOUSEMOTION:
        if (paused_) {
          if (auto p = window_->stagePoint(e.motion.x, e.motion.y)) {
            menu_.pointerX = p->x;
            menu_.pointerY = p->y;
          }
          if (int row = menuRowAt(e.motion.x, e.motion.y); row >= 0) menu_.focus = row;
          redraw_ = true;
          break;
        }
        // The pointer takes over from the keys.
        if (focus_ >= 0) focus_ = -1, redraw_ = true;
        input_->queueMove(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        if (paused_) {
          if (int row = menuRowAt(e.button.x, e.button.y); row >= 0 && e.type == SDL_MOUSEBUTTONDOWN && !binding_) {
            menu_.focus = row;
            choose(0);
          }
          break;
        }
        input_->queueButton(e.type == SDL_MOUSEBUTTONDOWN, std::make_pair(double(e.button.x), double(e.button.y)));
        break;
    }
  }

  // The D-pad and the left stick move through a menu or the game's
  // buttons and A chooses; on a stage they play. Start opens the pause
  // menu on a stage and clicks elsewhere; Back pauses anywhere.
  void onPad(const PadInput& in) {
    if (in.kind == PadInput::Pause) return setPaused(!paused_);
    if (in.kind == PadInput::Resume) return setPaused(false);
    const bool choosing = paused_ || !gameButtons().empty();
    if (in.kind == PadInput::Key && choosing) {
      if (!in.down) return;
      const bool a = in.source == SDL_CONTROLLER_BUTTON_A;
      const int step = in.code == 37 || in.code == 38 ? -1 : in.code == 39 || in.code == 40 ? 1 : 0;
      if (paused_) {
        if (a)
          choose(0);
        else if (in.code == 37 || in.code == 39)
          choose(step);
        else if (step)
          moveMenu(step);
      } else {
        a ? pressFocused() : moveFocus(step);
      }
      return;
    }
    if (paused_) return;
    if (in.kind == PadInput::Key)
      input_->queueKey(in.down, in.code);
    else if (!choosing && in.down)
      setPaused(true);
    else if (choosing)
      input_->queueButton(in.down, std::nullopt);
  }

  void onWindow(const SDL_WindowEvent& e) {
    switch (e.event) {
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_SHOWN:
        minimised_ = false;
        redraw_ = true;
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (!isFullscreen()) SDL_GetWindowSize(window_->sdl(), &lastW_, &lastH_);
        redraw_ = true;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESIZED: redraw_ = true; break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        // Nobody is watching: the game waits, and nothing stays held.
        input_->releaseAllLater();
        setPaused(true);
        pacer_->reset(SDL_GetPerformanceCounter());
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: pacer_->reset(SDL_GetPerformanceCounter()); break;
      case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
    }
  }

  // A key is the window's own (Alt+Enter, or bound to a window command),
  // works the window's menu or the focus over the game's buttons, or goes
  // to the game, as bound or as its own code.
  void onKey(const SDL_KeyboardEvent& e) {
    // A held key's autorepeat is not a new press.
    if (e.repeat) return;
    const bool down = e.type == SDL_KEYDOWN;
    const SDL_Keycode sym = e.keysym.sym;
    if (binding_) {
      if (down) bindKey(sym);
      return;
    }
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.keysym.mod & KMOD_ALT)) {
      if (down) command(Binding::Fullscreen, e.keysym.mod);
      return;
    }
    auto bound = keys_.find(int(sym));
    if (bound != keys_.end() && bound->second.what != Binding::Code) {
      if (down) command(bound->second.what, e.keysym.mod);
      return;
    }
    if (paused_) {
      if (down) menuKey(sym, e.keysym.mod);
      return;
    }
    // The press the front end took keeps its release.
    if (!down && heldByWindow_.erase(sym)) return;
    if (down && sym == SDLK_ESCAPE && bound == keys_.end()) return setPaused(true);
    if (down && sym == SDLK_F1 && bound == keys_.end()) {
      setPaused(true);
      return showMenu(true);
    }
    if (down && focusKey(sym, e.keysym.mod)) {
      heldByWindow_.insert(sym);
      return;
    }
    input_->queueKey(down, bound != keys_.end() ? bound->second.code : runtimeKeyCode(sym));
  }

  // ---- The focus over the game's buttons: Tab and the arrows move it in
  // reading order, Return and space press the button as a click would.
  // Only on a screen with buttons, so on a stage every key plays.
  std::vector<rt::Rect> gameButtons() const {
    std::vector<rt::Rect> b = player_->buttons();
    readingOrder(b);
    return b;
  }
  bool focusKey(SDL_Keycode sym, Uint16 mod) {
    int step = 0;
    if (sym == SDLK_TAB) step = mod & KMOD_SHIFT ? -1 : 1;
    if (sym == SDLK_UP || sym == SDLK_LEFT) step = -1;
    if (sym == SDLK_DOWN || sym == SDLK_RIGHT) step = 1;
    const bool press = sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_SPACE;
    if ((!step && !press) || gameButtons().empty()) return false;
    press ? pressFocused() : moveFocus(step);
    return true;
  }
  void moveFocus(int step) {
    const int n = int(gameButtons().size());
    if (n == 0 || step == 0) return;
    // The first key shows the ring on the first button; the next ones move it.
    focus_ = focus_ < 0 || focus_ >= n ? 0 : ((focus_ + step) % n + n) % n;
    redraw_ = true;
  }
  void pressFocused() {
    const std::vector<rt::Rect> b = gameButtons();
    if (focus_ < 0 || focus_ >= int(b.size())) return;
    // What a click at its middle does: the pointer goes there, then the
    // button goes down and up.
    const rt::Rect& r = b[size_t(focus_)];
    input_->queueStageMove((r.xmin + r.xmax) / 2, (r.ymin + r.ymax) / 2);
    input_->queueButton(true, std::nullopt);
    input_->queueButton(false, std::nullopt);
  }

  // ---- The window's menus: the pause menu and the settings under it.
  enum Item : int { Resume, Settings, QuitToTitle, QuitGame, Music, Effects, Mute, Full, Quality, Flashing, Back };
  // The actions of the settings' key rows, in the order shown.
  struct KeyRow {
    const char* label;
    Binding binding;
  };
  static const std::vector<KeyRow>& keyRows() {
    static const std::vector<KeyRow> rows = {
        {"Left", {Binding::Code, 37}},
        {"Right", {Binding::Code, 39}},
        {"Jump", {Binding::Code, 38}},
        {"Down", {Binding::Code, 40}},
        {"Fire", {Binding::Code, 32}},
        {"Quality", {Binding::Code, 81}},
        {"Pause", {Binding::Pause, 0}},
        {"Mute", {Binding::Mute, 0}},
        {"Full screen", {Binding::Fullscreen, 0}},
        {"Screenshot", {Binding::Screenshot, 0}},
    };
    return rows;
  }
  static bool same(const Binding& a, const Binding& b) { return a.what == b.what && a.code == b.code; }
  // The key bound to b, or 0.
  int keyOf(const Binding& b) const {
    for (auto& [k, v] : keys_)
      if (same(v, b)) return k;
    return 0;
  }

  void showMenu(bool settings) {
    inSettings_ = settings;
    const double px = menu_.pointerX, py = menu_.pointerY;
    menu_ = Menu{};
    menu_.pointerX = px;
    menu_.pointerY = py;
    fillMenu();
  }
  // The rows as things stand, the focus kept.
  void fillMenu() {
    const int focus = menu_.focus;
    menu_.rows.clear();
    items_.clear();
    auto row = [&](Item what, std::string label, std::string value = {}) {
      menu_.rows.push_back({std::move(label), std::move(value)});
      items_.push_back(what);
    };
    auto onOff = [](bool b) { return std::string(b ? "On" : "Off"); };
    if (!inSettings_) {
      menu_.title = "PAUSED";
      row(Resume, "Resume");
      row(Settings, "Settings");
      row(QuitToTitle, "Quit to title");
      row(QuitGame, "Quit game");
    } else {
      static const char* const qualities[] = {"Game", "Low", "Medium", "Best"};
      menu_.title = "SETTINGS";
      row(Music, "Music", std::to_string(music_) + " %");
      row(Effects, "Effects", std::to_string(effects_) + " %");
      row(Mute, "Mute", onOff(muted_));
      row(Full, "Full screen", onOff(isFullscreen()));
      row(Quality, "Picture quality", qualities[std::clamp(style_.quality, -1, 2) + 1]);
      row(Flashing, "Reduced flashing", onOff(style_.reducedFlashing));
      for (size_t i = 0; i < keyRows().size(); ++i) {
        const int k = keyOf(keyRows()[i].binding);
        row(Item(Back + 1 + int(i)), std::string("Key: ") + keyRows()[i].label,
            binding_ && *binding_ == i ? "..."
            : k                        ? SDL_GetKeyName(SDL_Keycode(k))
                                       : "none");
      }
      row(Back, "Back");
    }
    menu_.focus = std::clamp(focus, 0, int(menu_.rows.size()) - 1);
    redraw_ = true;
  }
  int menuRowAt(double wx, double wy) const {
    auto p = window_->stagePoint(wx, wy);
    return p && !binding_ ? menu_.rowAt(p->x, p->y) : -1;
  }
  void moveMenu(int step) {
    menu_.move(step);
    redraw_ = true;
  }
  void menuKey(SDL_Keycode sym, Uint16 mod) {
    switch (sym) {
      case SDLK_UP: moveMenu(-1); break;
      case SDLK_DOWN: moveMenu(1); break;
      case SDLK_TAB: moveMenu(mod & KMOD_SHIFT ? -1 : 1); break;
      case SDLK_LEFT: choose(-1); break;
      case SDLK_RIGHT: choose(1); break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
      case SDLK_SPACE: choose(0); break;
      case SDLK_ESCAPE:
        if (inSettings_)
          showMenu(false);
        else
          setPaused(false);
        break;
    }
  }
  // Acts on the focused row: step is -1 or 1 for Left and Right, 0 for
  // Return, a click or A.
  void choose(int step) {
    if (menu_.focus < 0 || menu_.focus >= int(items_.size())) return;
    const Item what = items_[size_t(menu_.focus)];
    if (step != 0 && what < Music) return;
    auto level = [&](int& v) {
      v = step == 0 ? (v >= 100 ? 0 : std::min(100, v + 10)) : std::clamp(v + 10 * step, 0, 100);
    };
    switch (what) {
      case Resume: return setPaused(false);
      case Settings: return showMenu(true);
      case QuitToTitle: return quitToTitle();
      case QuitGame: quit_ = true; return;
      case Back: return showMenu(false);
      case Music:
        level(music_);
        applyVolume();
        break;
      case Effects:
        level(effects_);
        applyVolume();
        break;
      case Mute:
        muted_ = !muted_;
        applyVolume();
        break;
      case Full: setFullscreen(!isFullscreen()); break;
      case Quality:
        style_.quality = (style_.quality + 1 + (step < 0 ? 3 : 1)) % 4 - 1;
        renderer_.setStyle(style_);
        break;
      case Flashing:
        style_.reducedFlashing = !style_.reducedFlashing;
        renderer_.setStyle(style_);
        break;
      default:
        // A key row: the next key pressed is bound to it.
        if (step != 0) return;
        binding_ = size_t(what - Back - 1);
        menu_.hint = std::string("Press a key for ") + keyRows()[*binding_].label + " (Escape: keep it)";
        fillMenu();
        return;
    }
    fillMenu();
    settingsChanged();
  }
  void bindKey(SDL_Keycode sym) {
    const KeyRow& row = keyRows()[*binding_];
    binding_.reset();
    menu_.hint.clear();
    auto taken = keys_.find(int(sym));
    if (sym == SDLK_ESCAPE || sym == SDLK_UNKNOWN) {
      // Kept as it was.
    } else if (taken != keys_.end() && !same(taken->second, row.binding)) {
      for (const KeyRow& other : keyRows())
        if (same(other.binding, taken->second))
          menu_.hint = std::string(SDL_GetKeyName(sym)) + " is taken by " + other.label;
    } else if (taken == keys_.end()) {
      if (int old = keyOf(row.binding)) keys_.erase(old);
      keys_[int(sym)] = row.binding;
      settingsChanged();
    }
    fillMenu();
  }
  void quitToTitle() {
    // As MENU does, and nothing saved; what sounded stops with the screen
    // it belonged to. On the title itself the goto runs nothing, and its
    // music plays on.
    setPaused(false);
    const rt::Ref root = player_->root();
    const rt::Symbol* sym = root.raw() ? root.raw()->sym : nullptr;
    const bool there = sym && sym->labels.count(root.currentFrame()) && sym->labels.at(root.currentFrame()) == kTitle;
    if (!there) late_->stopAll();
    root.gotoAndStop(kTitle);
    driver_->onGoto(kTitle);
    redraw_ = true;
  }
  void settingsChanged() {
    if (opts_.changed) opts_.changed(snapshot());
  }

  void command(Binding::What what, Uint16 mod = 0) {
    switch (what) {
      case Binding::Pause: setPaused(!paused_); break;
      case Binding::Mute:
        muted_ = !muted_;
        applyVolume();
        notice(muted_ ? "Sound off (M)" : "Sound on");
        if (paused_) fillMenu();
        break;
      case Binding::Fullscreen:
        setFullscreen(!isFullscreen());
        if (paused_) fillMenu();
        break;
      case Binding::Screenshot: takeScreenshot(mod & KMOD_SHIFT); break;
      case Binding::Code: break;
    }
  }

  void applyVolume() { sound_->setLevels(muted_ ? 0 : volume_, music_, effects_); }

  // Paused, the stage stands dimmed under the pause menu.
  void setPaused(bool on) {
    if (on == paused_) return;
    paused_ = on;
    pads_.setPaused(on);
    binding_.reset();
    // Their releases come while the menu has the keys.
    heldByWindow_.clear();
    if (on) {
      input_->releaseAllNow();
      showMenu(false);
      // The menu draws its own pointer where the game's stood.
      menu_.pointerX = player_->pointerX();
      menu_.pointerY = player_->pointerY();
    } else {
      pacer_->reset(SDL_GetPerformanceCounter());
    }
    redraw_ = true;
  }

  bool isFullscreen() const {
    return (SDL_GetWindowFlags(window_->sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  void setFullscreen(bool on) {
    // A request the desktop cannot carry out changes nothing.
    if (on && !canGoFullscreen(window_->sdl())) return;
    SDL_SetWindowFullscreen(window_->sdl(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    redraw_ = true;
  }

  void takeScreenshot(bool stageSized) {
    if (opts_.screenshotDir.empty()) return;
    if (!rt::makeDirs(opts_.screenshotDir, 0755)) {
      std::cerr << "murkvale: cannot save a screenshot (cannot create " << opts_.screenshotDir << ": "
                << std::strerror(errno) << ")\n";
      return;
    }
    // Written whole before it takes its name: a full disk leaves no empty
    // picture, and a name already there (a link someone planted) is passed by.
    std::string png, path, err;
    if (window_->screenshot(*player_, stageSized, png, err) &&
        rt::writeFreshFile(opts_.screenshotDir, screenshotNames(), png, path, err)) {
      std::cerr << "murkvale: screenshot saved to " << path << "\n";
      notice("Screenshot saved to " + path);
    } else {
      std::cerr << "murkvale: cannot save a screenshot (" << err << ")\n";
    }
  }

  // ---- Frame steps: the frame cycles the pacer says are due, each with the
  // driver's and the window's input delivered before it and the game's host
  // commands acted on after it.
  void stepFrames(uint64_t now) {
    const int steps = pacer_->take(now);
    for (int i = 0; i < steps && !quit_ && !paused_; ++i) {
      pollEvents();
      if (quit_ || paused_) break;
      driver_->beforeFrame(*player_);
      padPointer();
      input_->deliver();
      player_->step();
      driver_->afterFrame(*player_);
      applyHost();
    }
    if (int shown = player_->root().currentFrame(); shown != screen_) {
      screen_ = shown;
      // A new screen starts without the focus.
      focus_ = -1;
      ::malloc_trim(0);
    }
  }

  // The right stick moves the pointer a little every frame it is held.
  void padPointer() {
    double dx = 0, dy = 0;
    pads_.pointerStep(dx, dy);
    if (dx == 0 && dy == 0) return;
    input_->queueStageMove(std::clamp(player_->pointerX() + dx, 0.0, double(rt::Player::kStageW)),
                           std::clamp(player_->pointerY() + dy, 0.0, double(rt::Player::kStageH)));
  }

  // What the game asked of the window during its frame cycles.
  void applyHost() {
    if (host_.fullscreen) {
      setFullscreen(*host_.fullscreen);
      host_.fullscreen.reset();
      redraw_ = true;
    }
    if (host_.redraw) redraw_ = true;
    host_.redraw = false;
    if (host_.saved) notice("Saved");
    host_.saved = false;
    if (host_.quit) quit_ = true;
  }

  // ---- Between frames: a redraw that was asked for, then once a frame the
  // renderer's look ahead, then sleep until the next step is due.
  void betweenFrames(uint64_t now, uint64_t due) {
    if (presentIfAsked()) return;
    const uint64_t perMs = std::max<uint64_t>(freq_ / 1000, 1);
    // The spare time of a frame pictures what the next brings (a new
    // screen, the next picture of an explosion), once a frame, leaving a
    // little for waking on time.
    if (ahead_ && !minimised_) {
      ahead_ = false;
      double spare = double(due - now) / double(perMs) - render::kSpareMarginMs;
      if (spare > 0) renderer_.prepare(*player_, spare);
      return;
    }
    // Sleep until the step is due, waking for window events; rounding up
    // costs under a millisecond of lateness, never a busy wait, and the
    // pacer's schedule absorbs it.
    waitForEvent(int(std::min<uint64_t>((due - now + perMs - 1) / perMs, 100)));
  }

  // ---- Present: the stage as the game left it, and the window's own
  // overlay (pause, notices) drawn over it in window pixels.
  void present() {
    overlay_.menu = paused_ ? &menu_ : nullptr;
    overlay_.ring.reset();
    markChoices();
    if (!paused_ && focus_ >= 0) {
      const std::vector<rt::Rect> b = gameButtons();
      if (focus_ < int(b.size())) overlay_.ring = b[size_t(focus_)];
    }
    window_->present(*player_, [this](cairo_t* cr, const Viewport& v) { drawOverlay(cr, overlay_, v); });
  }
  // The game's own choices in force, under their buttons while those show.
  void markChoices() {
    overlay_.marks.clear();
    if (opts_.marks.empty()) return;
    const std::vector<rt::Rect> live = player_->buttons();
    const std::string quality = lower(player_->quality()), full = isFullscreen() ? "true" : "false";
    for (const ChoiceMark& m : opts_.marks) {
      if ((m.of == ChoiceMark::Quality ? quality : full) != lower(m.value)) continue;
      const rt::Ref r = player_->root().find(m.path);
      if (!r) continue;
      const rt::Rect b = r.globalBounds();
      for (const rt::Rect& l : live)
        if (l.xmin == b.xmin && l.ymin == b.ymin && l.xmax == b.xmax && l.ymax == b.ymax) overlay_.marks.push_back(b);
    }
  }
  bool presentIfAsked() {
    if (!redraw_ || minimised_) return false;
    redraw_ = false;
    present();
    return true;
  }
  void notice(const std::string& text) {
    overlay_.notice = text;
    noticeUntil_ = SDL_GetPerformanceCounter() + freq_ * 2;
    redraw_ = true;
  }
  void expireNotice(uint64_t now) {
    if (overlay_.notice.empty() || now < noticeUntil_) return;
    overlay_.notice.clear();
    redraw_ = true;
  }

  // ---- The end: how the window was left, for the settings.
  Final snapshot() const {
    Final f;
    f.width = lastW_;
    f.height = lastH_;
    f.fullscreen = isFullscreen();
    f.volume = volume_;
    f.musicVolume = music_;
    f.effectsVolume = effects_;
    f.muted = muted_;
    f.style = style_;
    f.keys = keys_;
    return f;
  }
  void finish() {
    if (opts_.final) *opts_.final = snapshot();
    if (opts_.closing) opts_.closing();
    // Last, as it may wait for a device that does not answer.
    if (sound_) sound_->close();
  }

  const rt::Library& lib_;
  const Options& opts_;
  uint64_t t0_ = 0, freq_ = 1;
  // Declared in the order they come up, so they go down in reverse: the
  // player before the sound, everything before SDL itself.
  render::Renderer renderer_;
  SdlVideo video_;
  std::optional<GameWindow> window_;
  Pads pads_;
  std::optional<SdlAudio> sound_;
  std::optional<LateAudio> late_;
  WindowHost host_;
  std::optional<rt::Player> player_;
  NoDriver noDriver_;
  Driver* driver_ = nullptr;
  std::optional<InputFeed> input_;
  std::optional<FramePacer> pacer_;
  std::vector<PadInput> padInput_;

  bool quit_ = false, paused_ = false, minimised_ = false;
  bool redraw_ = false;  // the picture shown is out of date
  bool ahead_ = false;   // what the next frame brings is still to picture
  Overlay overlay_;
  uint64_t noticeUntil_ = 0;
  int screen_ = 0;                                  // the main timeline's frame, to notice a new screen
  int volume_ = 100, music_ = 100, effects_ = 100;  // percent
  bool muted_ = false;
  // What the settings menu changes, from the options at first.
  std::map<int, Binding> keys_;
  render::Style style_;
  // The window's menu while paused, and what each of its rows does.
  Menu menu_;
  std::vector<Item> items_;
  bool inSettings_ = false;
  std::optional<size_t> binding_;       // the key row waiting for a key
  int focus_ = -1;                      // the focused game button; -1 until a key asks
  std::set<SDL_Keycode> heldByWindow_;  // presses the front end took from the game
  int lastW_ = 0, lastH_ = 0;           // the last size out of full screen
};

}  // namespace

// The names a desktop matches against the menu entry to show the window with
// its icon: the X11 class and the Wayland app id. Set before the session
// exists, as its renderer's font map starts a thread that reads the
// environment, and setenv beside a reader can crash it.
static void nameTheWindowClass() {
  ::setenv("SDL_VIDEO_X11_WMCLASS", "murkvale", 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", "org.murkvale.Murkvale", 0);
}

int run(const rt::Library& lib, const Options& opts) {
  nameTheWindowClass();
  return Session(lib, opts).run();
}

std::map<int, Binding> defaultBindings() {
  return {{SDLK_p, {Binding::Pause, 0}},
          {SDLK_m, {Binding::Mute, 0}},
          {SDLK_F11, {Binding::Fullscreen, 0}},
          {SDLK_F12, {Binding::Screenshot, 0}}};
}

}  // namespace desktop
