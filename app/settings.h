// The player's settings: a small TOML file in the user's config directory.
// None of it reaches the game's state; it shapes only the window, the
// picture, the sound level and which keys send which codes.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>

namespace app {

struct Settings {
  // The window's size in screen units; 0 lets the desktop's size decide.
  int windowWidth = 0;
  int windowHeight = 0;
  // Unset until the player first leaves the game: the intro then asks for
  // full screen as it always has.
  std::optional<bool> fullscreen;
  // "game" follows the quality the game sets; "low", "medium" and "best"
  // draw at that quality whatever the game says.
  std::string quality = "game";
  int volume = 100;         // percent, of everything
  int musicVolume = 100;    // percent, of the music
  int effectsVolume = 100;  // percent, of every other sound
  bool muted = false;
  bool reducedFlashing = false;
  // Action -> SDL key name, for every action in actions().
  std::map<std::string, std::string> keys = defaultKeys();

  static std::map<std::string, std::string> defaultKeys();
  bool operator==(const Settings&) const = default;
};

// The actions a key can be bound to, with the runtime key code each sends to
// the game; 0 for the window's own actions (pause, mute, full screen,
// screenshot), which never reach the game.
struct Action {
  const char* name;
  int code;
  const char* defaultKey;
};
const std::map<std::string, Action>& actions();

// $XDG_CONFIG_HOME/murkvale/settings.toml, else ~/.config/...; empty when
// neither can be found.
std::string defaultSettingsPath();

// A missing file gives the defaults quietly. A bad value is named in one
// line on err and keeps its default; the rest of the file still counts. A
// file that cannot be read as TOML at all is named in one line, kept beside
// as FILE.bad, and replaced by the defaults.
Settings loadSettings(const std::string& path, std::ostream& err);
// Written atomically (temporary file, sync, rename, sync of the folder);
// the folder is made when missing. False with a reason when it cannot be.
bool saveSettings(const std::string& path, const Settings& s, std::string& why);
// The file's text, as saveSettings writes it.
std::string settingsText(const Settings& s);

}  // namespace app
