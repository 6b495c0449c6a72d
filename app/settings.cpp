#include "app/settings.h"

#include <SDL_keyboard.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <toml++/toml.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "runtime/files.h"

namespace app {

namespace {

// The window may not be smaller than a quarter of the stage.
constexpr int kMinSide = 137, kMaxSide = 16384;

// Far more than any settings file; a bigger one is not read.
constexpr size_t kMaxFileBytes = 1 << 20;

const char* const kQualities[] = {"game", "low", "medium", "best"};

std::string quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

// Reads the file's values into s. A value that is wrong keeps its default
// and adds one "where: what" to problems; every other value is still read.
void readInto(const toml::table& t, Settings& s, std::vector<std::string>& problems) {
  auto say = [&](std::string why) { problems.push_back(std::move(why)); };
  for (const char* table : {"window", "picture", "sound", "keys"})
    if (auto n = t[table]; n && !n.is_table()) say(std::string(table) + " must be a table");
  auto integer = [&](const char* table, const char* key, int lo, int hi, int& into) {
    auto n = t[table][key];
    if (!n) return;
    auto v = n.value_exact<int64_t>();
    if (v && *v >= lo && *v <= hi)
      into = int(*v);
    else
      say(std::string(table) + "." + key + " must be a whole number from " + std::to_string(lo) + " to " +
          std::to_string(hi));
  };
  auto boolean = [&](const char* table, const char* key, auto assign) {
    auto n = t[table][key];
    if (!n) return;
    if (auto v = n.value_exact<bool>())
      assign(*v);
    else
      say(std::string(table) + "." + key + " must be true or false");
  };
  integer("window", "width", kMinSide, kMaxSide, s.windowWidth);
  integer("window", "height", kMinSide, kMaxSide, s.windowHeight);
  boolean("window", "fullscreen", [&](bool b) { s.fullscreen = b; });
  if (auto n = t["picture"]["quality"]) {
    auto v = n.value_exact<std::string>();
    bool known = false;
    for (const char* q : kQualities) known = known || (v && *v == q);
    if (known)
      s.quality = *v;
    else
      say("picture.quality must be one of \"game\", \"low\", \"medium\", \"best\"");
  }
  boolean("picture", "reduced_flashing", [&](bool b) { s.reducedFlashing = b; });
  integer("sound", "volume", 0, 100, s.volume);
  integer("sound", "music", 0, 100, s.musicVolume);
  integer("sound", "effects", 0, 100, s.effectsVolume);
  boolean("sound", "mute", [&](bool b) { s.muted = b; });
  auto keys = t["keys"].as_table();
  if (!keys) return;
  std::set<std::string> written;
  for (auto& [k, v] : *keys) {
    std::string action(k.str());
    auto name = v.value_exact<std::string>();
    if (!actions().count(action))
      say("keys." + action + " is not an action");
    else if (!name)
      say("keys." + action + " must be a key name in quotes");
    else if (SDL_GetKeyFromName(name->c_str()) == SDLK_UNKNOWN)
      say("keys." + action + ": no key is called " + quote(*name));
    else {
      s.keys[action] = *name;
      written.insert(action);
    }
  }
  // A key bound to two actions: one the file names gives way to its
  // default, the later first, until no key is bound twice (the defaults
  // never share one, so this ends).
  for (bool clash = true; clash;) {
    clash = false;
    std::map<SDL_Keycode, std::string> owner;
    for (auto& [action, name] : s.keys) {
      auto [it, fresh] = owner.emplace(SDL_GetKeyFromName(name.c_str()), action);
      if (fresh) continue;
      const std::string loser = written.count(action) ? action : it->second;
      say("keys." + loser + ": " + quote(name) + " is bound twice");
      s.keys[loser] = actions().at(loser).defaultKey;
      written.erase(loser);
      clash = true;
      break;
    }
  }
}

// toml++ reads dotted keys, table headers and nested values by recursion:
// a file nested thousands deep would overflow the stack. Settings nest two
// deep; anything past kMaxNesting is refused before it is parsed. Counts the
// dots and open brackets of each line outside strings and comments.
constexpr int kMaxNesting = 32;
std::string tooDeep(const std::string& text) {
  enum { Plain, Comment, Basic, Literal, LongBasic, LongLiteral } state = Plain;
  int line = 1, dots = 0, open = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool triple = i + 2 < text.size() && text[i + 1] == c && text[i + 2] == c;
    if (c == '\n') {
      ++line;
      dots = 0;
      if (state == Comment || state == Basic || state == Literal) state = Plain;
      continue;
    }
    switch (state) {
      case Plain:
        if (c == '#') state = Comment;
        if (c == '"' || c == '\'') {
          state = c == '"' ? (triple ? LongBasic : Basic) : (triple ? LongLiteral : Literal);
          if (triple) i += 2;
        }
        if (c == '.') ++dots;
        if (c == '[' || c == '{') ++open;
        if ((c == ']' || c == '}') && open > 0) --open;
        if (dots + open > kMaxNesting)
          return "line " + std::to_string(line) + ": nested more than " + std::to_string(kMaxNesting) + " deep";
        break;
      case Comment: break;
      case Basic:
      case LongBasic:
        if (c == '\\') {
          if (i + 1 < text.size() && text[i + 1] != '\n') ++i;  // an escaped character, a quote among them
        } else if (c == '"' && (state == Basic || triple)) {
          if (state == LongBasic) i += 2;
          state = Plain;
        }
        break;
      case Literal:
      case LongLiteral:
        if (c == '\'' && (state == Literal || triple)) {
          if (state == LongLiteral) i += 2;
          state = Plain;
        }
        break;
    }
  }
  return {};
}

bool makeDirsFor(const std::string& file, std::string& why) {
  auto slash = file.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  if (rt::makeDirs(dir, 0700)) return true;
  why = "cannot create " + dir + ": " + std::strerror(errno);
  return false;
}

// The file a settings path names: a symlink (a dotfiles setup) is followed
// to its target, which is what is read and replaced, so the link stays.
bool resolve(const std::string& path, std::string& file, std::string& why) {
  struct stat st;
  file = path;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) {
    why = "cannot write " + path + ": a symlink to nothing";
    return false;
  }
  file = real;
  std::free(real);
  return true;
}

// Writes the settings to the file itself (a path already resolved): only a
// regular file or nothing is replaced, never a device or a FIFO.
bool saveTo(const std::string& file, const Settings& s, std::string& why) {
  struct stat st;
  mode_t mode = 0644;
  if (::stat(file.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      why = "cannot write " + file + ": not a regular file";
      return false;
    }
    mode = st.st_mode & 07777;
  }
  if (!makeDirsFor(file, why)) return false;
  auto slash = file.find_last_of('/');
  return rt::replaceFile(file, settingsText(s), slash == std::string::npos ? file : file.substr(slash + 1), mode, why);
}

}  // namespace

std::map<std::string, std::string> Settings::defaultKeys() {
  std::map<std::string, std::string> keys;
  for (auto& [name, a] : actions()) keys[name] = a.defaultKey;
  return keys;
}

const std::map<std::string, Action>& actions() {
  // Built on the first call, so default settings can be made at any time, even during static
  // initialisation. The map sorts by name, which also fixes the order of the lines under [keys].
  static const std::map<std::string, Action> all = [] {
    std::map<std::string, Action> m;
    for (Action a : {
             Action{"left", 37, "Left"},
             Action{"right", 39, "Right"},
             Action{"jump", 38, "Up"},
             Action{"down", 40, "Down"},
             Action{"fire", 32, "Space"},
             Action{"quality", 81, "Q"},
             Action{"pause", 0, "P"},
             Action{"mute", 0, "M"},
             Action{"fullscreen", 0, "F11"},
             Action{"screenshot", 0, "F12"},
         })
      m.emplace(a.name, a);
    return m;
  }();
  return all;
}

std::string defaultSettingsPath() {
  std::string base;
  // Only an absolute path is accepted; a relative or empty XDG_CONFIG_HOME falls through to HOME.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h == '/')
    base = std::string(h) + "/.config";
  else
    return {};
  return base + "/murkvale/settings.toml";
}

std::string settingsText(const Settings& s) {
  std::ostringstream o;
  o << "# Murkvale's settings, written by the game as it closes. Delete the file\n"
       "# to get the defaults back.\n\n"
       "[window]\n";
  // An unknown size is left out, so the desktop's size decides next time.
  if (s.windowWidth > 0 && s.windowHeight > 0)
    o << "width = " << s.windowWidth << "\nheight = " << s.windowHeight << "\n";
  if (s.fullscreen) o << "fullscreen = " << (*s.fullscreen ? "true" : "false") << "\n";
  o << "\n[picture]\n"
       "# \"game\" follows the quality the game and the Q key choose; \"low\",\n"
       "# \"medium\" or \"best\" always draw at that quality.\n"
       "quality = "
    << quote(s.quality)
    << "\n"
       "# Full-stage flashes drawn fainter and at most three a second; the hurt\n"
       "# blink only half way.\n"
       "reduced_flashing = "
    << (s.reducedFlashing ? "true" : "false")
    << "\n\n[sound]\n"
       "volume = "
    << s.volume << "  # 0 to 100, of everything\nmusic = " << s.musicVolume << "\neffects = " << s.effectsVolume
    << "\nmute = " << (s.muted ? "true" : "false")
    << "\n\n[keys]\n"
       "# SDL key names: \"Left\", \"Space\", \"A\", \"Keypad 4\", \"Left Shift\", ...\n";
  for (auto& [action, key] : s.keys) o << action << " = " << quote(key) << "\n";
  return o.str();
}

Settings loadSettings(const std::string& path, std::ostream& err) {
  Settings s;
  if (path.empty()) return s;
  std::string file, why, text;
  if (!resolve(path, file, why)) return s;  // a link to nothing: as if missing
  if (!rt::readRegularFile(file, kMaxFileBytes, text, why)) {
    if (errno == ENOENT) return s;
    struct stat st;
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      // Not the player's edits: nothing to keep aside, and nothing to replace.
      err << "murkvale: settings file " << path << " cannot be read (" << why << "); using the defaults\n";
      return s;
    }
    why = "cannot be read: " + why;
  } else if ((why = tooDeep(text)).empty()) {
    try {
      toml::table t = toml::parse(text, path);
      // Read as TOML: a bad value costs only itself.
      std::vector<std::string> problems;
      readInto(t, s, problems);
      for (const std::string& bad : problems)
        err << "murkvale: settings file " << path << ": " << bad << "; using its default\n";
      return s;
    } catch (const toml::parse_error& e) {
      why = "line " + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
    }
  }
  err << "murkvale: settings file " << path << " is broken (" << why << "); using the defaults\n";
  s = Settings{};
  // The player's edits stay at hand beside the fresh file.
  std::rename(file.c_str(), (file + ".bad").c_str());
  std::string ignored;
  saveTo(file, s, ignored);
  return s;
}

bool saveSettings(const std::string& path, const Settings& s, std::string& why) {
  std::string file;
  return resolve(path, file, why) && saveTo(file, s, why);
}

}  // namespace app
