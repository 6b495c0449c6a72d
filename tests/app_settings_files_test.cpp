// The settings file against what a hostile or careless user puts in its
// place: files nested too deep for the parser, endless or huge files, FIFOs,
// directories and devices, links planted where the game writes, links of a
// dotfiles setup, and two games saving at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;
using testsupport::slurp;

namespace {

// Puts awkward things where the settings file belongs and checks what app::loadSettings and
// app::saveSettings return, report and leave on disk. Each test works in the temporary folder of
// its fixture, whose sorted listing shows any leftover. Broken content is set aside as `.bad` and
// the defaults are used, while a path that is no regular file is reported and left as it is. A
// linked settings file is written at its target, so the link survives.
std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * size_t(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class HostileSettings : public ::testing::Test {
 protected:
  // Every name in the folder, to see that nothing was left behind.
  std::vector<std::string> names() const {
    // The listing order of a directory is unspecified, hence the sort. Links are listed under
    // their own names, dead ones included, and subfolders are not entered.
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The order of these three matters: members are initialised from top to bottom, and dir_ asks
  // temp_ for its path before path_ is built from dir_.
  testsupport::TempDir temp_{"murkvale-hostile-settings"};
  const fs::path dir_ = temp_.path();
  const std::string path_ = (dir_ / "settings.toml").string();
};

TEST_F(HostileSettings, FilesTooDeepOrTooLargeAreBrokenNotACrash) {
  // The counts lie well past the limit of 32: 99999 times `a.` and a last `a` make 100,000 parts,
  // and 40 times `b.` and `c` make 41. The large file is 2 + 1048576 + 1 = 1048579 bytes of a
  // single comment, so only its size can be at fault.
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  } cases[] = {
      {"a key of 100,000 dotted parts", repeat("a.", 99999) + "a = 1\n", "line 1: nested more than 32 deep"},
      {"a table header 100,000 deep", "[sound]\nvolume = 5\n[" + repeat("x.", 99999) + "x]\n",
       "line 3: nested more than 32 deep"},
      {"arrays 100,000 deep", "a = " + repeat("[", 100000) + "\n", "nested more than 32 deep"},
      {"inline tables 10,000 deep", "a = " + repeat("{b = ", 10000) + "1" + repeat("}", 10000) + "\n",
       "nested more than 32 deep"},
      {"dotted keys inside inline tables", "a = {" + repeat("b.", 40) + "c = 1}\n", "nested more than 32 deep"},
      {"a file over 1 MB", "# " + std::string(1 << 20, 'x') + "\n", "cannot be read: larger than 1 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // load. It overwrites whatever the case before left at this path.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << c.text;
    std::ostringstream err;
    EXPECT_EQ(app::loadSettings(path_, err), app::Settings{});
    const std::string line = err.str();
    EXPECT_EQ(line.rfind("murkvale: settings file " + path_ + " is broken (", 0), 0u) << line.substr(0, 200);
    EXPECT_NE(line.find(c.says), std::string::npos) << line.substr(0, 200);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    // Kept aside, so the next start does not meet it again.
    EXPECT_EQ(slurp(path_ + ".bad"), c.text);
    std::ostringstream again;
    EXPECT_EQ(app::loadSettings(path_, again), app::Settings{});
    EXPECT_EQ(again.str(), "");
  }
}

TEST_F(HostileSettings, DotsAndBracketsInStringsAndCommentsAreNotNesting) {
  // Fifty of each bracket is more than the 32 levels allowed, so counting them in just one of the
  // places below would get the file refused.
  const std::string many = repeat(".[{", 50);
  // The quotes after a backslash are the hard part: `\"` must not end the basic string, and `\"""`
  // in the long one is an escaped quote and two plain ones, not its end. Taking either for an end
  // would expose the brackets behind it.
  std::ofstream(path_) << "# " << many << "\n"
                       << "[keys]\nfire = \"Keypad .\"  # " << many << "\n"
                       << "[future.table.three]\n"
                       << "basic = \"" << many << "\\\" " << many << "\"\n"
                       << "literal = '" << many << "'\n"
                       << "long = \"\"\"\n"
                       << many << "\n\\\"\"\" " << many << "\n\"\"\"\n"
                       << "longer = '''\n"
                       << many << "\n'''\n"
                       << "float = 1.5\n"
                       << "[sound]\nvolume = 7\n";
  std::ostringstream err;
  app::Settings s = app::loadSettings(path_, err);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(s.keys.at("fire"), "Keypad .");
  // The volume stands last in the file, so its arrival shows that reading got past all the
  // strings.
  EXPECT_EQ(s.volume, 7);
}

TEST_F(HostileSettings, FifosDirectoriesAndDevicesAreNeitherReadNorReplaced) {
  const std::string fifo = (dir_ / "fifo").string(), folder = (dir_ / "folder").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  // Devices through links, so that nothing here could ever touch the real
  // nodes but through the code under test.
  fs::create_symlink("/dev/zero", dir_ / "zero");
  fs::create_symlink("/dev/null", dir_ / "null");
  struct Case {
    std::string path;
    const char* says;
    fs::file_type type;
  } cases[] = {
      {fifo, "not a regular file", fs::file_type::fifo},
      {folder, "Is a directory", fs::file_type::directory},
      {(dir_ / "zero").string(), "not a regular file", fs::file_type::character},
      {(dir_ / "null").string(), "not a regular file", fs::file_type::character},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::ostringstream err;
    // Opening a FIFO to read normally waits for a writer, and /dev/zero never comes to an end, so
    // the load has to turn both away without waiting.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(app::loadSettings(c.path, err), app::Settings{});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "it waited on the file";
    EXPECT_EQ(err.str(),
              "murkvale: settings file " + c.path + " cannot be read (" + c.says + "); using the defaults\n");
    std::string why;
    EXPECT_FALSE(app::saveSettings(c.path, app::Settings{}, why));
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    // status follows links, so for `zero` and `null` this is the type of the device behind the
    // link.
    EXPECT_EQ(fs::status(c.path).type(), c.type);
    EXPECT_FALSE(fs::exists(c.path + ".bad"));
  }
  // Asked for by its own name: a save that followed the link and renamed a new file over its
  // target could, with enough rights, leave a plain file here.
  EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
  EXPECT_EQ(names(), (std::vector<std::string>{"fifo", "folder", "null", "zero"}));
}

TEST_F(HostileSettings, ASaveNeverWritesThroughALinkPlantedBesideIt) {
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "precious";
  // Where a save with a fixed temporary name would write.
  for (const char* planted : {"settings.toml.tmp", ".settings.toml.tmp", "settings.toml.bad"})
    fs::create_symlink(victim, dir_ / planted);
  app::Settings s;
  s.volume = 12;
  std::string why;
  ASSERT_TRUE(app::saveSettings(path_, s, why)) << why;
  EXPECT_EQ(slurp(victim), "precious");
  // symlink_status does not follow links, so this shows a real file at the path and not a link to
  // one.
  EXPECT_EQ(fs::symlink_status(path_).type(), fs::file_type::regular);
  std::ostringstream err;
  EXPECT_EQ(app::loadSettings(path_, err).volume, 12);
  // The three planted links are still there, and no other temporary name has joined them.
  EXPECT_EQ(names(), (std::vector<std::string>{".settings.toml.tmp", "settings.toml", "settings.toml.bad",
                                               "settings.toml.tmp", "victim"}));
}

TEST_F(HostileSettings, ALinkedSettingsFileStaysALinkToAFreshTarget) {
  const fs::path dotfiles = dir_ / "dotfiles", target = dotfiles / "murkvale.toml";
  fs::create_directory(dotfiles);
  std::ofstream(target) << "[sound]\nvolume = 30\n";
  // Owner-only access is narrower than a new file gets under a common umask, so the check after
  // the save can tell whether the mode was kept.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(target, path_);
  std::ostringstream err;
  app::Settings s = app::loadSettings(path_, err);
  EXPECT_EQ(s.volume, 30);
  s.volume = 60;
  std::string why;
  ASSERT_TRUE(app::saveSettings(path_, s, why)) << why;
  // The link is checked with symlink_status and read_symlink, the file behind it with status,
  // which follows the link.
  EXPECT_EQ(fs::symlink_status(path_).type(), fs::file_type::symlink);
  EXPECT_EQ(fs::read_symlink(path_), target);
  EXPECT_NE(slurp(target).find("volume = 60"), std::string::npos) << slurp(target);
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // A broken target is kept aside beside itself, and the link still leads
  // to the fresh defaults.
  std::ofstream(target, std::ios::trunc) << "[sound\n";
  EXPECT_EQ(app::loadSettings(path_, err), app::Settings{});
  EXPECT_EQ(slurp(target.string() + ".bad"), "[sound\n");
  EXPECT_EQ(fs::symlink_status(path_).type(), fs::file_type::symlink);
  EXPECT_NE(slurp(target).find("[sound]"), std::string::npos);
  // A link to nothing reads as no file, and is not replaced.
  fs::remove(target);
  std::ostringstream quiet;
  EXPECT_EQ(app::loadSettings(path_, quiet), app::Settings{});
  EXPECT_EQ(quiet.str(), "");
  // Unlike a path where nothing exists, which a save fills, a link whose target is gone makes the
  // save fail with a reason.
  EXPECT_FALSE(app::saveSettings(path_, s, why));
  EXPECT_NE(why.find("a symlink to nothing"), std::string::npos) << why;
  EXPECT_EQ(fs::symlink_status(path_).type(), fs::file_type::symlink);
}

TEST_F(HostileSettings, GamesSavingAtOnceAllSaveAndLeaveNothingBehind) {
  constexpr int kGames = 8, kSaves = 25;
  std::vector<std::thread> games;
  // One slot for each thread, all made before the first starts, so the threads write to separate
  // strings and need no lock.
  std::vector<std::string> failures(kGames);
  // g is captured by value because the loop changes it while the threads run. What is captured by
  // reference outlives them, as they are joined below.
  for (int g = 0; g < kGames; ++g)
    games.emplace_back([&, g] {
      app::Settings s;
      for (int i = 0; i < kSaves; ++i) {
        // Game g saves volumes from g * 10 to g * 10 + 9, so game 7 stays within 70 to 79, and all
        // remain in the range 0 to 100.
        s.volume = g * 10 + i % 10;
        std::string why;
        if (!app::saveSettings(path_, s, why) && failures[g].empty()) failures[g] = why;
      }
    });
  for (auto& t : games) t.join();
  for (int g = 0; g < kGames; ++g) EXPECT_EQ(failures[g], "") << "game " << g;
  std::ostringstream err;
  // Which game saved last is not settled, so the values are not compared. The empty message shows
  // that the file is whole and not a mix of two saves.
  app::loadSettings(path_, err);
  EXPECT_EQ(err.str(), "");
  // After 8 * 25 = 200 saves only the settings file itself remains, with no temporary and no
  // `.bad`.
  EXPECT_EQ(names(), std::vector<std::string>{"settings.toml"});
}

}  // namespace
