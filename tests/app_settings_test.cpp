// The settings file: defaults when it is missing, every value kept through a
// save and a load, and a broken file named once, kept aside and replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <SDL_keyboard.h>

#include "app/launch.h"
#include "app/settings.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("murkvale-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "settings.toml").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string path_;
};

TEST_F(SettingsFile, MissingFileGivesTheDefaultsQuietly) {
  std::ostringstream err;
  EXPECT_EQ(app::loadSettings(path_, err), app::Settings{});
  EXPECT_EQ(err.str(), "");
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(app::Settings{}.keys.at("fire"), "Space");
}

TEST_F(SettingsFile, EveryValueSurvivesASaveAndALoad) {
  app::Settings s;
  s.windowWidth = 1100;
  s.windowHeight = 900;
  s.fullscreen = false;
  s.quality = "low";
  s.volume = 35;
  s.musicVolume = 45;
  s.effectsVolume = 55;
  s.muted = true;
  s.reducedFlashing = true;
  s.keys["fire"] = "Left Ctrl";
  s.keys["left"] = "A";
  s.keys["jump"] = "\\";  // a key name that needs escaping in the file
  std::string why;
  // The folder does not exist yet: the save makes it.
  std::string nested = (dir_ / "deeper" / "settings.toml").string();
  ASSERT_TRUE(app::saveSettings(nested, s, why)) << why;
  EXPECT_FALSE(fs::exists(nested + ".tmp"));
  std::ostringstream err;
  EXPECT_EQ(app::loadSettings(nested, err), s) << slurp(nested);
  EXPECT_EQ(err.str(), "");
  // A saved file without a known size or full screen choice stays without.
  ASSERT_TRUE(app::saveSettings(path_, app::Settings{}, why)) << why;
  EXPECT_EQ(app::loadSettings(path_, err), app::Settings{});
  EXPECT_EQ(err.str(), "");
}

TEST_F(SettingsFile, ValuesAndTablesItDoesNotKnowAreLeftAlone) {
  std::ofstream(path_) << "[window]\nwidth = 800\nheight = 700\ntitle = \"x\"\n[future]\nthing = 3\n";
  std::ostringstream err;
  app::Settings s = app::loadSettings(path_, err);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(s.windowWidth, 800);
  EXPECT_EQ(s.windowHeight, 700);
  EXPECT_FALSE(s.fullscreen.has_value());
}

TEST_F(SettingsFile, AFileThatIsNotTomlIsNamedKeptAsideAndReplaced) {
  for (const char* text : {"[window\nwidth = 3\n", "\xff\xfe garbage", "[keys]\nfire = \"Space\n"}) {
    SCOPED_TRACE(text);
    std::ofstream(path_, std::ios::trunc) << text;
    std::ostringstream err;
    EXPECT_EQ(app::loadSettings(path_, err), app::Settings{});
    std::string line = err.str();
    EXPECT_EQ(line.rfind("murkvale: settings file " + path_ + " is broken (line ", 0), 0u) << line;
    EXPECT_NE(line.find("using the defaults"), std::string::npos) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_EQ(slurp(path_ + ".bad"), text);
    // What replaced it reads back as the defaults, with nothing to say.
    std::ostringstream again;
    EXPECT_EQ(app::loadSettings(path_, again), app::Settings{});
    EXPECT_EQ(again.str(), "");
  }
}

// A file of good values in every table without the one of line's key, and
// line itself in its table when wanted.
std::string fileWith(const std::string& table, const std::string& line, bool withLine = true) {
  const std::pair<const char*, std::vector<std::string>> good[] = {
      {"window", {"width = 800", "height = 700", "fullscreen = false"}},
      {"picture", {"quality = \"low\"", "reduced_flashing = true"}},
      {"sound", {"volume = 35", "music = 60", "effects = 70", "mute = true"}},
      {"keys", {"left = \"A\"", "fire = \"Left Ctrl\"", "screenshot = \"F10\""}},
  };
  const std::string key = line.substr(0, line.find(' '));
  std::string text;
  for (auto& [name, lines] : good) {
    text += "[" + std::string(name) + "]\n";
    for (const std::string& l : lines)
      if (name != table || l.substr(0, l.find(' ')) != key) text += l + "\n";
    if (name == table && withLine) text += line + "\n";
  }
  return text;
}

TEST_F(SettingsFile, ABadValueIsNamedAndKeepsItsDefaultWhileTheRestCounts) {
  struct Case {
    const char* table;
    const char* line;
    const char* says;
  } cases[] = {
      {"window", "width = 10", "window.width must be a whole number from 137 to 16384"},
      {"window", "width = \"wide\"", "window.width must be a whole number"},
      {"window", "height = 20", "window.height must be a whole number from 137"},
      {"window", "fullscreen = 1", "window.fullscreen must be true or false"},
      {"picture", "quality = \"ultra\"", "picture.quality must be one of"},
      {"picture", "reduced_flashing = \"no\"", "picture.reduced_flashing must be true or false"},
      {"sound", "volume = 101", "sound.volume must be a whole number from 0 to 100"},
      {"sound", "volume = 50.5", "sound.volume must be a whole number"},
      {"sound", "music = -1", "sound.music must be a whole number from 0 to 100"},
      {"sound", "effects = \"loud\"", "sound.effects must be a whole number"},
      {"sound", "mute = \"yes\"", "sound.mute must be true or false"},
      {"keys", "fly = \"F\"", "keys.fly is not an action"},
      {"keys", "jump = 32", "keys.jump must be a key name in quotes"},
      {"keys", "jump = \"Nokey\"", "keys.jump: no key is called \"Nokey\""},
      // Taken by a default and by another binding of the file.
      {"keys", "jump = \"Down\"", "keys.jump: \"Down\" is bound twice"},
      {"keys", "right = \"A\"", "keys.right: \"A\" is bound twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // What the file gives without the bad line: nothing to say.
    std::ofstream(path_, std::ios::trunc) << fileWith(c.table, c.line, false);
    std::ostringstream quiet;
    const app::Settings want = app::loadSettings(path_, quiet);
    ASSERT_EQ(quiet.str(), "");
    const std::string text = fileWith(c.table, c.line);
    std::ofstream(path_, std::ios::trunc) << text;
    std::ostringstream err;
    EXPECT_EQ(app::loadSettings(path_, err), want) << text;
    std::string line = err.str();
    EXPECT_EQ(line.rfind("murkvale: settings file " + path_ + ": ", 0), 0u) << line;
    EXPECT_NE(line.find(c.says), std::string::npos) << line;
    EXPECT_NE(line.find("; using its default"), std::string::npos) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    // Nothing set aside, nothing rewritten.
    EXPECT_FALSE(fs::exists(path_ + ".bad"));
    EXPECT_EQ(slurp(path_), text);
  }
}

TEST_F(SettingsFile, EveryBadValueIsNamedOnALineOfItsOwn) {
  std::ofstream(path_) << "window = 3\n[sound]\nvolume = 500\nmute = 2\n[keys]\nleft = \"Right\"\nfire = \"Q\"\n"
                          "jump = \"Space\"\n";
  std::ostringstream err;
  app::Settings s = app::loadSettings(path_, err);
  const std::string said = err.str();
  for (const char* what :
       {"window must be a table", "sound.volume", "sound.mute", "keys.left", "keys.fire", "keys.jump"})
    EXPECT_NE(said.find(what), std::string::npos) << what << " in " << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 6) << said;
  // Fire gave way to the quality key's default, and then jump to fire's.
  EXPECT_EQ(s.keys.at("left"), "Left");
  EXPECT_EQ(s.keys.at("fire"), "Space");
  EXPECT_EQ(s.keys.at("jump"), "Up");
  EXPECT_EQ(s.volume, 100);
}

TEST_F(SettingsFile, KeysSwappedByTheFileAreNoClash) {
  std::ofstream(path_) << "[keys]\njump = \"Space\"\nfire = \"Up\"\n";
  std::ostringstream err;
  app::Settings s = app::loadSettings(path_, err);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(s.keys.at("jump"), "Space");
  EXPECT_EQ(s.keys.at("fire"), "Up");
}

TEST_F(SettingsFile, ASaveThatCannotHappenSaysWhyAndLeavesTheOldFile) {
  std::ofstream(path_) << "[sound]\nvolume = 20\n";
  fs::path blocker = dir_ / "plain";
  std::ofstream(blocker) << "a file, not a folder";
  std::string why;
  EXPECT_FALSE(app::saveSettings((blocker / "settings.toml").string(), app::Settings{}, why));
  EXPECT_NE(why.find((blocker).string()), std::string::npos) << why;
  // A folder the game may not write to keeps the file as it was.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  why.clear();
  bool saved = app::saveSettings(path_, app::Settings{}, why);
  fs::permissions(dir_, fs::perms::owner_all);
  if (::geteuid() != 0) {
    EXPECT_FALSE(saved);
    EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
    EXPECT_EQ(slurp(path_), "[sound]\nvolume = 20\n");
  }
}

}  // namespace

namespace {

// What the window gets from the settings: keys as SDL key codes with what
// they do, and the quality as the renderer's level.
TEST(SettingsToWindow, KeysAndQualityArriveAsTheWindowUsesThem) {
  app::Settings s;
  s.keys["fire"] = "Left Ctrl";
  s.keys["pause"] = "Escape";
  s.keys["left"] = "A";
  s.volume = 40;
  s.musicVolume = 30;
  s.effectsVolume = 20;
  s.muted = true;
  s.reducedFlashing = true;
  desktop::Options d;
  app::applySettings(s, d);
  struct Case {
    SDL_Keycode key;
    desktop::Binding::What what;
    int code;
  } cases[] = {
      {SDLK_LCTRL, desktop::Binding::Code, 32},    {SDLK_a, desktop::Binding::Code, 37},
      {SDLK_UP, desktop::Binding::Code, 38},       {SDLK_q, desktop::Binding::Code, 81},
      {SDLK_ESCAPE, desktop::Binding::Pause, 0},   {SDLK_m, desktop::Binding::Mute, 0},
      {SDLK_F11, desktop::Binding::Fullscreen, 0}, {SDLK_F12, desktop::Binding::Screenshot, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    auto it = d.keys.find(int(c.key));
    ASSERT_NE(it, d.keys.end());
    EXPECT_EQ(it->second.what, c.what);
    EXPECT_EQ(it->second.code, c.code);
  }
  // A key no longer bound has no entry: the window sends its own code.
  EXPECT_EQ(d.keys.count(SDLK_SPACE), 0u);
  EXPECT_EQ(d.keys.count(SDLK_p), 0u);
  EXPECT_EQ(d.volume, 40);
  EXPECT_EQ(d.musicVolume, 30);
  EXPECT_EQ(d.effectsVolume, 20);
  EXPECT_TRUE(d.muted);
  EXPECT_TRUE(d.style.reducedFlashing);
  for (auto [name, level] : {std::pair{"game", -1}, {"low", 0}, {"medium", 1}, {"best", 2}}) {
    s.quality = name;
    app::applySettings(s, d);
    EXPECT_EQ(d.style.quality, level) << name;
  }
}

}  // namespace
