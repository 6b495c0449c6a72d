/*
 * Starts a run from the parsed options: it finds the art and sound folders, builds the game's
 * library, makes the data folder, and then either plays a script without a window or opens one. In
 * a window, settings are loaded into the desktop options before the run and copied back when the
 * menu changes them or the window closes. A small driver object links the frame loop to the script
 * runner and the recorder. The callbacks point at local variables of the function that set them,
 * so these must live until the run returns.
 */
#include "app/launch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include <SDL_keyboard.h>

#include "app/settings.h"
#include "game/names.h"
#include "runtime/desktop/desktop.h"
#include "runtime/files.h"
#include "runtime/render/render.h"

namespace app {

namespace {

// stat follows symbolic links, so a link to a directory counts. An error of any kind, such as a
// missing path, gives false.
bool isDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host of a headless run: quitting ends the script early.
class HeadlessHost : public rt::HostDevice {
 public:
  // runHeadless looks at this flag before each step, so a quit takes effect between frames.
  bool quit = false;
  void fscommand(const std::string& cmd, const std::string&) override {
    if (cmd == "quit") quit = true;
  }
};

}  // namespace

namespace {

// What a key bound to the action does in the window.
desktop::Binding bindingOf(const std::string& action) {
  // at throws for a name that actions() does not have, so the action must be a known one. For an
  // action other than the four below, what keeps its default and code carries the meaning.
  desktop::Binding b;
  b.code = actions().at(action).code;
  if (action == "pause")
    b.what = desktop::Binding::Pause;
  else if (action == "mute")
    b.what = desktop::Binding::Mute;
  else if (action == "fullscreen")
    b.what = desktop::Binding::Fullscreen;
  else if (action == "screenshot")
    b.what = desktop::Binding::Screenshot;
  return b;
}

}  // namespace

// With menu false, quality and keys stay as they are in s; launch passes that when the window
// closes. Reduced flashing is left to the caller.
void keepFromWindow(const desktop::Final& f, Settings& s, bool menu) {
  // A size of zero would be a useless window next time, so the stored size is kept instead.
  if (f.width > 0 && f.height > 0) {
    s.windowWidth = f.width;
    s.windowHeight = f.height;
  }
  s.fullscreen = f.fullscreen;
  s.volume = f.volume;
  s.musicVolume = f.musicVolume;
  s.effectsVolume = f.effectsVolume;
  s.muted = f.muted;
  if (!menu) return;
  const char* const qualities[] = {"game", "low", "medium", "best"};
  // Quality runs from -1 to 2 and the names from 0 to 3: -1 gives game and 2 gives best. The clamp
  // keeps a value outside that range from reading past the list.
  s.quality = qualities[std::clamp(f.style.quality, -1, 2) + 1];
  for (auto& [action, a] : actions()) {
    // The window maps keys to bindings and the settings map actions to key names, so the map is
    // searched backwards. If several keys do the same thing, the last one visited is stored; if
    // none does, the old setting remains.
    const desktop::Binding want = bindingOf(action);
    for (auto& [key, b] : f.keys)
      if (b.what == want.what && b.code == want.code) s.keys[action] = SDL_GetKeyName(SDL_Keycode(key));
  }
}

void applySettings(const Settings& s, desktop::Options& d) {
  d.windowWidth = s.windowWidth;
  d.windowHeight = s.windowHeight;
  d.fullscreen = s.fullscreen;
  const char* const qualities[] = {"low", "medium", "best"};
  // Stays -1 for "game" and for a name not in the list. The names here start at low, so their
  // index is the quality itself.
  d.style.quality = -1;
  for (int q = 0; q < 3; ++q)
    if (s.quality == qualities[q]) d.style.quality = q;
  d.style.reducedFlashing = s.reducedFlashing;
  d.volume = s.volume;
  d.musicVolume = s.musicVolume;
  d.effectsVolume = s.effectsVolume;
  d.muted = s.muted;
  // The settings replace the whole key map instead of adding to it.
  d.keys.clear();
  for (auto& [action, key] : s.keys) {
    SDL_Keycode k = SDL_GetKeyFromName(key.c_str());
    // SDL does not know this key name, so this entry binds nothing and the others still count.
    if (k == SDLK_UNKNOWN) continue;
    d.keys[int(k)] = bindingOf(action);
  }
}

// Tries the environment, then the desktop's list of folders, then Pictures in the home folder. The
// first absolute path wins, and an empty result means no home is known. Whether the folder exists
// is not checked.
std::string picturesDir() {
  const char* home = std::getenv("HOME");
  const std::string h = home && *home == '/' ? home : "";
  if (const char* p = std::getenv("XDG_PICTURES_DIR"); p && *p == '/') return p;
  // The desktop's own list of user folders: XDG_PICTURES_DIR="$HOME/Pictures".
  std::string config;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
    config = x;
  else if (!h.empty())
    config = h + "/.config";
  // Read as a plain file of a sane size: a FIFO there must not hold up the start.
  std::string text, ignored;
  // The result is not looked at: a missing list is no error, as the default at the end covers it.
  rt::readRegularFile(config + "/user-dirs.dirs", 64 << 10, text, ignored);
  std::istringstream dirs(text);
  std::string line;
  while (std::getline(dirs, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The key ends in a quote itself, so a line holding just the key would pass the test of the
    // last character. The length test refuses it, or the length in the substr below would wrap
    // around.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string v = line.substr(key.size(), line.size() - key.size() - 1);
    if (v.rfind("$HOME", 0) == 0) {
      if (h.empty()) break;
      // Five characters are $HOME: with the home /home/u, "$HOME/Pics" becomes /home/u/Pics.
      v = h + v.substr(5);
    }
    if (!v.empty() && v[0] == '/') return v;
  }
  return h.empty() ? std::string() : h + "/Pictures";
}

// The link in /proc names the running binary even when the shell found it through PATH and argv0
// has no folder. readlink writes no ending zero, so the string is built from the returned length.
// If that fails, argv0 is used.
std::string programDir(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string p = n > 0 ? std::string(buf, size_t(n)) : std::string(argv0 ? argv0 : ".");
  auto slash = p.find_last_of('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

// An installed tree is recognised by its art folder and wins over a build tree.
Layout findLayout(const std::string& progDir) {
  Layout l;
  // Said as a plain path, so messages name the file a user can find.
  const std::string installed = (std::filesystem::path(progDir) / MURKVALE_DATA_REL).lexically_normal().string();
  if (isDir(installed + "/art")) {
    l.artDir = installed + "/art";
    l.soundDir = installed + "/sound";
    l.musicDir = installed;
    l.prebuiltDir = installed + "/prebuilt";
    return l;
  }
  // In a build tree the assets beside the program come first, then the source folder set at
  // compile time. The latter is not tested here, so a missing one shows up only when its files are
  // needed.
  const std::string assets = isDir(progDir + "/assets/art") ? progDir + "/assets" : MURKVALE_SOURCE_ASSETS;
  l.artDir = assets + "/art";
  l.soundDir = assets + "/sound";
  l.musicDir = progDir;
  l.prebuiltDir = progDir + "/sound";
  return l;
}

// A relative path in either variable is treated as not set. An empty result means there is no
// place to save, and launch goes on without one.
std::string defaultDataDir() {
  std::string base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h == '/')
    base = std::string(h) + "/.local/share";
  else
    return {};
  return base + "/murkvale";
}

// Returns 0 when the script passed, 1 when a check or a screenshot failed, and 2 when its output
// could not be written. The last is tested first, since a lost FAIL line would make the result
// misleading.
int runHeadless(const rt::Library& lib, LaunchOptions o, const Layout& layout, std::ostream& out, std::ostream& err) {
  ScriptRunner runner(std::move(o.script), o.scriptFile, out, err);
  HeadlessHost host;
  uint32_t seed = o.seed ? *o.seed : runner.seed() ? *runner.seed() : 1u;
  // A seed in the script beats the one from the options; with neither, the seed is 1, so that runs
  // repeat.
  if (o.seed && runner.seed()) seed = *runner.seed();
  rt::PlayerOptions po = headlessPlayer(seed, o.dataDir, layout);
  po.host = &host;
  // The trace callback may be called while the player is still being built, when there is no frame
  // count to ask for. pp is null until then, and such lines count as frame 0.
  rt::Player* pp = nullptr;
  po.trace = [&](const std::string& line) { runner.trace(pp ? pp->framesDone() : 0, line); };
  rt::Player player(lib, po);
  pp = &player;
  runner.screenshot = [&](rt::Player& p, const std::string& file, std::string& why) {
    return render::writeScreenshot(lib, p, layout.artDir, file, why, render::Style{-1, o.reducedFlashing});
  };
  // Commands before the first wait act before the first frame cycle; the
  // main timeline's first frame is already shown then.
  player.start();
  while (!host.quit) {
    long long frames = runner.runUntilWait(player);
    // Both tests are needed: after a closing "wait 3", done() is already true, yet its three
    // frames must still run. The next call then returns 0 and ends the loop.
    if (frames == 0 && runner.done()) break;
    for (long long i = 0; i < frames && !host.quit; ++i) player.step();
  }
  if (int e = runner.outputError()) {
    err << "murkvale: cannot write the script's output: " << std::strerror(e) << "\n";
    return 2;
  }
  return runner.failed() ? 1 : 0;
}

int launch(LaunchOptions o, const char* argv0) {
  const Layout layout = findLayout(programDir(argv0));
  // The player and the screenshot functions refer to the library, so it has to outlive the run.
  rt::Library lib;
  if (auto why = buildGame(lib, layout); !why.empty()) {
    std::cerr << "murkvale: " << why << "\n";
    return 1;
  }
  LaunchOptions& opts = o;
  if (opts.dataDir.empty()) {
    // The game plays on without its folder, and each lost save says so too.
    opts.dataDir = defaultDataDir();
    if (!opts.dataDir.empty() && !rt::makeDirs(opts.dataDir, 0700))
      std::cerr << "murkvale: cannot create data directory " << opts.dataDir << ": " << std::strerror(errno)
                << "; saves will be lost\n";
  } else if (!rt::makeDirs(opts.dataDir, 0700)) {
    // A folder the user asked for must work, so failure ends the run here, while the default
    // folder only brings a warning.
    std::cerr << "murkvale: cannot create data directory " << opts.dataDir << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  if (opts.headless) return runHeadless(lib, std::move(opts), layout, std::cout, std::cerr);

  // Only a windowed run reads the settings: a headless one is the same
  // everywhere.
  const std::string settingsPath = opts.configFile.empty() ? defaultSettingsPath() : opts.configFile;
  Settings settings = loadSettings(settingsPath, std::cerr);

  desktop::Options d;
  applySettings(settings, d);
  // The title's options panel: the quality and window size in force.
  using game::inst::kOptions;
  // Gives the path of a button inside the panel: the panel's name, a dot and the button's name.
  auto option = [](game::Inst name) { return std::string(kOptions.name) + "." + name.name; };
  d.marks = {{desktop::ChoiceMark::Quality, option(game::inst::kOptionLow), "LOW"},
             {desktop::ChoiceMark::Quality, option(game::inst::kOptionMedium), "MEDIUM"},
             {desktop::ChoiceMark::Quality, option(game::inst::kOptionBest), "BEST"},
             {desktop::ChoiceMark::Fullscreen, option(game::inst::kOptionSmall), "false"},
             {desktop::ChoiceMark::Fullscreen, option(game::inst::kOptionLarge), "true"}};
  // Comes after applySettings, which would overwrite it. The option can turn reduced flashing on
  // for a run but not off.
  if (opts.reducedFlashing) d.style.reducedFlashing = true;
  d.screenshotDir = picturesDir();
  if (auto slash = settingsPath.find_last_of('/'); slash != std::string::npos)
    d.padMappings = settingsPath.substr(0, slash) + "/gamecontrollerdb.txt";
  // The window's last state is passed through d.final and read in d.closing, so it must live until
  // desktop::run returns.
  desktop::Final final;
  d.final = &final;
  d.dataDir = opts.dataDir;
  d.musicDir = layout.musicDir;
  d.artDir = layout.artDir;
  d.soundDir = layout.soundDir;
  d.prebuiltDir = layout.prebuiltDir;
  // A windowed run without a script plays with any seed.
  if (opts.seed)
    d.seed = *opts.seed;
  else if (!opts.script.empty())
    d.seed = 1;
  else
    d.seed = uint32_t(std::random_device{}());

  std::unique_ptr<ScriptRunner> runner;
  std::unique_ptr<Recorder> recorder;
  std::ofstream recordOut;
  struct Drive : desktop::Driver {
    ScriptRunner* runner = nullptr;
    Recorder* recorder = nullptr;
    long long waiting = 0;
    // waiting holds the frames still due, not counting the present one. After "wait 3" it is set
    // to 3 and dropped to 2 for this frame; two more frames bring it to 0, and the fourth call
    // runs the next commands.
    void beforeFrame(rt::Player& p) override {
      if (!runner) return;
      if (waiting > 0) {
        --waiting;
        return;
      }
      // When the script has ended the window stays open and the game plays on.
      if (runner->done()) return;
      waiting = runner->runUntilWait(p);
      if (waiting > 0) --waiting;
    }
    void afterFrame(rt::Player&) override {
      // Counted once the frame is over, so input that arrives later is written after this frame's
      // wait.
      if (recorder) recorder->frameDone();
      // A trace in the window is read while it plays.
      if (runner && runner->tracing()) std::cout.flush();
    }
    void onKey(bool down, int code) override {
      if (recorder) recorder->key(down, code);
    }
    void onMouseMove(double x, double y) override {
      if (recorder) recorder->mouseMove(x, y);
    }
    void onMouseButton(bool down) override {
      if (recorder) recorder->mouseButton(down);
    }
    void onGoto(const std::string& frame) override {
      if (recorder) recorder->goTo(frame);
    }
  } drive;
  // The script is moved away here, so the choice of seed above, which asks whether there is a
  // script, has to come earlier.
  if (!opts.script.empty()) {
    runner = std::make_unique<ScriptRunner>(std::move(opts.script), opts.scriptFile, std::cout, std::cerr);
    // The script's seed wins here too. It must be settled before the recorder is made, because the
    // recorder writes d.seed into its first lines.
    if (runner->seed()) d.seed = *runner->seed();
    rt::Library* libp = &lib;
    std::string art = d.artDir;
    runner->screenshot = [libp, art](rt::Player& p, const std::string& file, std::string& why) {
      return render::writeScreenshot(*libp, p, art, file, why);
    };
    drive.runner = runner.get();
    d.trace = [r = runner.get()](uint64_t frame, const std::string& line) { r->trace(frame, line); };
  }
  if (!opts.recordFile.empty()) {
    // An old recording of that name is emptied at once. Opening it before the window means a bad
    // path ends the run before any play is lost.
    recordOut.open(opts.recordFile, std::ios::binary | std::ios::trunc);
    if (!recordOut) {
      std::cerr << "murkvale: cannot write " << opts.recordFile << ": " << std::strerror(errno) << "\n";
      return 2;
    }
    recorder = std::make_unique<Recorder>(recordOut, d.seed, opts.recordFile, &std::cerr);
    drive.recorder = recorder.get();
  }
  d.driver = &drive;
  // What the settings menu changes is kept at once. Reduced flashing only
  // when the menu turned it: --reduced-flashing is for one run.
  const bool flashingAtStart = d.style.reducedFlashing;
  d.changed = [&](const desktop::Final& f) {
    if (settingsPath.empty()) return;
    keepFromWindow(f, settings, true);
    if (f.style.reducedFlashing != flashingAtStart) settings.reducedFlashing = f.style.reducedFlashing;
    std::string why;
    if (!saveSettings(settingsPath, settings, why)) std::cerr << "murkvale: settings not saved (" << why << ")\n";
  };
  // Saved as the window closes, before the sound device: one that hangs
  // on its way down must not cost the player the settings.
  d.closing = [&] {
    // Without a width the window's state was not filled in, and without a path there is nowhere to
    // save, so the old settings file is left alone.
    if (final.width <= 0 || settingsPath.empty()) return;
    keepFromWindow(final, settings, false);
    std::string why;
    if (!saveSettings(settingsPath, settings, why)) std::cerr << "murkvale: settings not saved (" << why << ")\n";
  };
  int rc = desktop::run(lib, d);
  // Recorder writes nothing when it is destroyed, so the last wait is lost without this call. It
  // comes before the check of failed(), which then covers this last write as well.
  if (recorder) recorder->finish();
  // An error from the window itself keeps its own code; a failed script or recording only turns a
  // 0 into a 1.
  if (rc == 0 && runner && runner->failed()) rc = 1;
  if (rc == 0 && recorder && recorder->failed()) rc = 1;
  return rc;
}

}  // namespace app
