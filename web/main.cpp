// The game in a web page: the same core, compiled to WebAssembly. The page's
// script (murkvale.js beside this file) owns the canvas, WebAudio, input and storage; it
// drives the frame cycle through the functions below and is called back for
// sounds, host commands and screenshots.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/automation.h"
#include "app/setup.h"
#include "game/game.h"
#include "runtime/synth/synth.h"

namespace {

// Where the page's files sit in the in-memory file system.
constexpr const char* kArtDir = "/art";
constexpr const char* kSoundDir = "/sound";
constexpr const char* kMusicDir = "/music";
constexpr const char* kDataDir = "/data";  // the records, mirrored to the browser's storage

// clang-format off
EM_JS(int, js_sound_start, (int voice, const char* linkage, double offset, int loops, int isLong), {
  return Module.murkvale.soundStart(voice, UTF8ToString(linkage), offset, loops, !!isLong);
});
EM_JS(void, js_sound_stop, (int voice), { Module.murkvale.soundStop(voice); });
EM_JS(void, js_sound_stop_all, (), { Module.murkvale.soundStopAll(); });
EM_JS(int, js_music_play, (int voice, const char* file), {
  return Module.murkvale.musicPlay(voice, UTF8ToString(file));
});
EM_JS(void, js_host, (const char* command, const char* arg), {
  Module.murkvale.host(UTF8ToString(command), UTF8ToString(arg));
});
EM_JS(int, js_screenshot, (const char* file), { return Module.murkvale.screenshot(UTF8ToString(file)); });
EM_JS(void, js_output, (const char* text, int error), { Module.murkvale.output(UTF8ToString(text), !!error); });
// clang-format on

// The base name of a path: what a music file is called on the page.
std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// What is written to an ostream goes to the page at each flush, which
// every call from the page ends with.
class PageBuf : public std::stringbuf {
 public:
  explicit PageBuf(bool error) : error_(error) {}
  int sync() override {
    const std::string s = str();
    if (!s.empty()) js_output(s.c_str(), error_);
    str("");
    return 0;
  }

 private:
  bool error_;
};

// The music a headless run finds: the page's files, which the core only
// names (the browser decodes them), else what lies in the file system.
class PageSilence : public rt::NullAudio {
 public:
  int playMusic(const std::string& path, bool& ok) override {
    ok = isFile(path);
    return ok ? start("", 0, 1) : -1;
  }
};

// Sounds through WebAudio. The short ones are made here by the synthesiser,
// on first use (mv_sound_pcm); the long ones and the music the page decodes
// from their Ogg files.
class PageAudio : public rt::AudioDevice {
 public:
  PageAudio() {
    std::vector<synth::Info> all;
    std::string err;
    if (!synth::list(kSoundDir, all, err)) std::cerr << "murkvale: sound " << err << "\n";
    for (const auto& i : all) longOnes_[i.linkage] = i.length > synth::kLongSeconds;
  }
  int start(const std::string& linkage, double offsetSeconds, int loops) override {
    auto it = longOnes_.find(linkage);
    if (it == longOnes_.end()) return -1;
    const int voice = next_++;
    return js_sound_start(voice, linkage.c_str(), offsetSeconds, loops < 1 ? 1 : loops, it->second) ? voice : -1;
  }
  void stop(int voice) override { js_sound_stop(voice); }
  void stopAll() override { js_sound_stop_all(); }
  int playMusic(const std::string& path, bool& ok) override {
    ok = false;
    if (!isFile(path)) return -1;
    const int voice = next_++;
    ok = js_music_play(voice, baseName(path).c_str()) != 0;
    return ok ? voice : -1;
  }

 private:
  std::unordered_map<std::string, bool> longOnes_;  // linkage -> plays from its Ogg file
  int next_ = 1;
};

class PageHost : public rt::HostDevice {
 public:
  bool quit = false;
  void fscommand(const std::string& command, const std::string& arg) override {
    if (command == "quit") quit = true;
    js_host(command.c_str(), arg.c_str());
  }
  void hideMouse() override { js_host("hidemouse", ""); }
  void qualityChanged(const std::string& q) override { js_host("quality", q.c_str()); }
};

// The display list as a flat list of numbers the page reads straight from
// memory: per entry an opcode, then its operands.
//   0 alpha                         begin a group under 100 %
//   1                               end it
//   2 art a b c d tx ty tint        a drawing (art: index in mv_describe)
//   3 field text a b c d tx ty      a text field (text: index in the frame's texts)
//   4 art a b c d tx ty tint        ahead only: a drawing that stays at a new size
class PageSink : public rt::DrawSink {
 public:
  std::vector<double> ops;
  std::vector<std::string> texts;
  std::unordered_map<const rt::Symbol*, int> artIndex, fieldIndex;
  double floor = 0;  // the least alpha of a blinking clip

  void clear() {
    ops.clear();
    texts.clear();
  }
  bool beginGroup(double alpha, bool blinks) override {
    if (blinks) alpha = std::max(alpha, floor);
    if (alpha <= 0) return false;
    ops.insert(ops.end(), {0, alpha});
    return true;
  }
  void endGroup() override { ops.push_back(1); }
  void drawArt(const rt::Symbol& drawing, const rt::Matrix& m, int32_t tint) override {
    auto it = artIndex.find(&drawing);
    if (it == artIndex.end()) return;
    ops.insert(ops.end(), {2, double(it->second), m.a, m.b, m.c, m.d, m.tx, m.ty, double(tint)});
  }
  void drawText(const rt::Symbol& field, const std::string& text, const rt::Matrix& m) override {
    auto it = fieldIndex.find(&field);
    if (text.empty() || it == fieldIndex.end()) return;
    texts.push_back(text);
    ops.insert(ops.end(), {3, double(it->second), double(texts.size() - 1), m.a, m.b, m.c, m.d, m.tx, m.ty});
  }
  // What the next frame adds, in the same form; a drawing kept at a new
  // size is told as such.
  void drawUpcoming(const rt::Player& player) {
    for (const rt::Upcoming& u : player.upcoming()) {
      if (u.symbol->kind == rt::SymbolKind::Text) {
        drawText(*u.symbol, u.symbol->text, u.matrix);
        continue;
      }
      const size_t before = ops.size();
      drawArt(*u.symbol, u.matrix, -1);
      if (u.kept && ops.size() > before) ops[before] = 4;
    }
  }
};

// One game on the page.
struct Game {
  rt::Library lib;
  app::Layout layout{kArtDir, kSoundDir, kMusicDir, kSoundDir};
  PageBuf outBuf{false}, errBuf{true};
  std::ostream out{&outBuf}, err{&errBuf};
  bool fast = false;
  std::unique_ptr<app::ScriptRunner> runner;
  long long waiting = 0;  // frames the script still waits, in a paced run
  PageHost host;
  PageSilence silence;
  std::unique_ptr<PageAudio> audio;
  std::unique_ptr<rt::Player> player;
  std::ostringstream recordText;
  std::unique_ptr<app::Recorder> recorder;
  PageSink sink;
  std::vector<double> describe;
  std::vector<std::string> describeText;
  uint32_t seed = 1;
  int exit = -1;  // the script's status once it has ended
};

Game* page = nullptr;

int finishScript() {
  if (int e = page->runner->outputError()) {
    page->err << "murkvale: cannot write the script's output: " << e << "\n";
    return page->exit = 2;
  }
  page->out.flush();
  return page->exit = page->runner->failed() ? 1 : 0;
}

}  // namespace

extern "C" {

// Builds the game. script is the text of a script (empty for none) and
// scriptName what its messages call it. seed 0 plays with the script's or a
// fresh seed (freshSeed). Returns 0, or 1 when the game cannot be built, 2
// when the script cannot be parsed (the reason on the error output).
EMSCRIPTEN_KEEPALIVE int mv_init(int fast, const char* script, const char* scriptName, uint32_t freshSeed) {
  delete page;
  page = new Game;
  Game& g = *page;
  g.fast = fast != 0;
  if (auto why = app::buildGame(g.lib, g.layout); !why.empty()) {
    g.err << "murkvale: " << why << std::endl;
    return 1;
  }
  std::vector<app::Command> cmds;
  const std::string text = script ? script : "";
  const bool scripted = !text.empty() || g.fast;
  if (scripted) {
    std::string why;
    auto parsed = app::parseScript(text, scriptName, why);
    if (!parsed) {
      g.err << why << std::endl;
      return g.exit = 2;
    }
    cmds = std::move(*parsed);
    g.runner = std::make_unique<app::ScriptRunner>(std::move(cmds), scriptName, g.out, g.err);
  }
  g.seed = g.runner && g.runner->seed() ? *g.runner->seed() : scripted ? 1u : freshSeed;
  // A headless run starts with no records, as in a fresh data directory;
  // play keeps them in the browser's storage, mirrored under kDataDir.
  const std::string dataDir = g.fast ? "/run" : kDataDir;
  ::mkdir(dataDir.c_str(), 0700);
  if (g.fast) {
    std::remove(rt::RecordStore(dataDir).file().c_str());
  }
  rt::PlayerOptions po = app::headlessPlayer(g.seed, dataDir, g.layout);
  po.host = &g.host;
  if (g.fast) {
    po.audio = &g.silence;
  } else {
    g.audio = std::make_unique<PageAudio>();
    po.audio = g.audio.get();
    g.recorder = std::make_unique<app::Recorder>(g.recordText, g.seed, "the recording", &g.err);
  }
  if (g.runner) {
    app::ScriptRunner* r = g.runner.get();
    po.trace = [r](const std::string& line) { r->trace(page && page->player ? page->player->framesDone() : 0, line); };
    r->screenshot = [](rt::Player&, const std::string& file, std::string& why) {
      if (js_screenshot(file.c_str())) return true;
      why = "the page cannot make a picture";
      return false;
    };
  }
  g.player = std::make_unique<rt::Player>(g.lib, po);
  // What the page needs to know of the drawings and text fields once, as
  // numbers and lines of text (mv_describe):
  //   per drawing: 0 text xmin ymin xmax ymax flash      (text: its art's name)
  //   per field:   1 text xmin ymin xmax ymax size colour align bold rtl  (text: its font)
  // A box with nothing in it has NaN for its four numbers.
  auto box = [&](const rt::Rect& r) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    g.describe.insert(g.describe.end(),
                      {r.empty ? nan : r.xmin, r.empty ? nan : r.ymin, r.empty ? nan : r.xmax, r.empty ? nan : r.ymax});
  };
  for (auto& [name, sym] : g.lib.symbols()) {
    if (sym->kind == rt::SymbolKind::Drawing && !sym->art.empty()) {
      g.sink.artIndex[sym.get()] = int(g.sink.artIndex.size());
      g.describe.insert(g.describe.end(), {0, double(g.describeText.size())});
      g.describeText.push_back(sym->art);
      box(sym->box);
      g.describe.push_back(sym->flash ? 1 : 0);
    } else if (sym->kind == rt::SymbolKind::Text) {
      g.sink.fieldIndex[sym.get()] = int(g.sink.fieldIndex.size());
      const rt::TextStyle& st = sym->style;
      g.describe.insert(g.describe.end(), {1, double(g.describeText.size())});
      g.describeText.push_back(st.font);
      box(sym->box);
      g.describe.insert(g.describe.end(),
                        {st.size, double(st.color), double(int(st.align)), st.bold ? 1.0 : 0.0, st.rtl ? 1.0 : 0.0});
    }
  }
  // Commands before the first wait act before the first frame cycle; the
  // main timeline's first frame is already shown then.
  g.player->start();
  return 0;
}

EMSCRIPTEN_KEEPALIVE const double* mv_describe() { return page ? page->describe.data() : nullptr; }
EMSCRIPTEN_KEEPALIVE int mv_describe_count() { return page ? int(page->describe.size()) : 0; }
EMSCRIPTEN_KEEPALIVE const char* mv_describe_text(int i) {
  if (!page || i < 0 || size_t(i) >= page->describeText.size()) return "";
  return page->describeText[size_t(i)].c_str();
}

// A headless run: up to `budget` frame cycles. Returns the exit status once
// the script has ended (or the game quit), else -1.
EMSCRIPTEN_KEEPALIVE int mv_run(int budget) {
  if (!page || !page->runner) return 2;
  Game& g = *page;
  if (g.exit >= 0) return g.exit;
  while (budget > 0 && !g.host.quit) {
    if (g.waiting == 0) {
      g.waiting = g.runner->runUntilWait(*g.player);
      if (g.waiting == 0 && g.runner->done()) break;
    }
    for (; g.waiting > 0 && budget > 0 && !g.host.quit; --g.waiting, --budget) g.player->step();
  }
  if (g.host.quit || (g.waiting == 0 && g.runner->done())) return finishScript();
  g.out.flush();
  g.err.flush();
  return -1;
}

// A paced run's frame cycle: the script's input first, if any, then the
// cycle. Returns the script's exit status on the frame it ends, else -1.
EMSCRIPTEN_KEEPALIVE int mv_frame() {
  if (!page) return -1;
  Game& g = *page;
  int status = -1;
  if (g.runner && g.exit < 0) {
    if (g.waiting > 0) {
      --g.waiting;
    } else if (!g.runner->done()) {
      g.waiting = g.runner->runUntilWait(*g.player);
      if (g.waiting > 0) --g.waiting;
    }
    if (g.runner->done() && g.waiting == 0) status = finishScript();
  }
  g.player->step();
  if (g.recorder) g.recorder->frameDone();
  g.out.flush();
  g.err.flush();
  return status;
}

EMSCRIPTEN_KEEPALIVE uint32_t mv_frames_done() { return page ? uint32_t(page->player->framesDone()) : 0; }

// Input of a paced run, recorded as a replayable script.
EMSCRIPTEN_KEEPALIVE void mv_key(int down, int code) {
  if (!page) return;
  if (down)
    page->player->keyDown(code);
  else
    page->player->keyUp(code);
  if (page->recorder) page->recorder->key(down != 0, code);
}
EMSCRIPTEN_KEEPALIVE void mv_mouse_move(double x, double y) {
  if (!page) return;
  page->player->mouseMove(x, y);
  if (page->recorder) page->recorder->mouseMove(x, y);
}
EMSCRIPTEN_KEEPALIVE void mv_mouse_button(int down) {
  if (!page) return;
  if (down)
    page->player->mouseDown();
  else
    page->player->mouseUp();
  if (page->recorder) page->recorder->mouseButton(down != 0);
}

// What was played so far, as a script that replays it.
EMSCRIPTEN_KEEPALIVE const char* mv_recording() {
  static std::string text;
  if (!page || !page->recorder) return "";
  page->recorder->finish();
  text = page->recordText.str();
  return text.c_str();
}

// Runs the commands of a script's text at once on the game as it stands,
// waits aside: `print`, `expect`, `bounds` and the rest, for tests and bug
// reports in a playing page. Returns what they wrote.
EMSCRIPTEN_KEEPALIVE const char* mv_eval(const char* text) {
  static std::string result;
  if (!page) return "";
  std::string why;
  auto cmds = app::parseScript(text ? text : "", "eval", why);
  if (!cmds) return (result = why + "\n").c_str();
  std::ostringstream out, err;
  app::ScriptRunner runner(std::move(*cmds), "eval", out, err);
  while (!runner.done()) runner.runUntilWait(*page->player);
  result = out.str() + err.str();
  return result.c_str();
}

// The display list of the current frame; mv_draw_count numbers follow the
// returned address. floor is the least alpha of a blinking clip.
EMSCRIPTEN_KEEPALIVE const double* mv_draw(double floor) {
  if (!page) return nullptr;
  page->sink.clear();
  page->sink.floor = floor;
  page->player->draw(page->sink);
  return page->sink.ops.data();
}
// What the next frame adds to the picture (Player::upcoming), in the same
// form, for the page to make its bitmaps in spare time.
EMSCRIPTEN_KEEPALIVE const double* mv_draw_ahead() {
  if (!page) return nullptr;
  page->sink.clear();
  page->sink.drawUpcoming(*page->player);
  return page->sink.ops.data();
}
EMSCRIPTEN_KEEPALIVE int mv_draw_count() { return page ? int(page->sink.ops.size()) : 0; }
EMSCRIPTEN_KEEPALIVE const char* mv_draw_text(int i) {
  if (!page || i < 0 || size_t(i) >= page->sink.texts.size()) return "";
  return page->sink.texts[size_t(i)].c_str();
}
EMSCRIPTEN_KEEPALIVE const char* mv_quality() { return page ? page->player->quality().c_str() : "BEST"; }
EMSCRIPTEN_KEEPALIVE int mv_main_frame() { return page ? page->player->root().currentFrame() : 0; }

// A short sound made by the synthesiser: its samples (16-bit, interleaved)
// stay at the returned address until the next call. Null when it cannot be
// made; *rate and *channels describe it, *count is the number of samples.
EMSCRIPTEN_KEEPALIVE const int16_t* mv_sound_pcm(const char* linkage, int* rate, int* channels, int* count) {
  static synth::Pcm pcm;
  std::string why;
  pcm = synth::Pcm{};
  if (!synth::render(kSoundDir, linkage, pcm, why)) {
    std::cerr << "murkvale: sound " << why << "\n";
    return nullptr;
  }
  *rate = pcm.rate;
  *channels = pcm.channels;
  *count = int(pcm.samples.size());
  return pcm.samples.data();
}

// The records file of play, to keep in the browser's storage; its size
// and time tell the page when it changed.
EMSCRIPTEN_KEEPALIVE const char* mv_records_path() {
  static const std::string path = rt::RecordStore(kDataDir).file();
  return path.c_str();
}
// The stage's size in pixels, for the page's letterbox and pointer.
EMSCRIPTEN_KEEPALIVE int mv_stage_width() { return rt::Player::kStageW; }
EMSCRIPTEN_KEEPALIVE int mv_stage_height() { return rt::Player::kStageH; }

}  // extern "C"

int main() { return 0; }
