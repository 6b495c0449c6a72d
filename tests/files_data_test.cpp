// The game's data files as a player who edits or mods them may leave them:
// a directory, a FIFO or a device in a file's place, a file far too large,
// a drawing with one huge element, broken sound definitions. Each is one
// clear line naming the file, never a crash, a hang or silence.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/desktop/audio_sdl.h"
#include "runtime/desktop/ogg_stream.h"
#include "runtime/desktop/pad.h"
#include "runtime/files.h"
#include "runtime/render/art.h"
#include "runtime/symbol.h"
#include "runtime/synth/synth.h"
#include "tests/support/files.h"
#include "tests/support/run.h"
#include "tests/support/stderr.h"

namespace fs = std::filesystem;
using testsupport::slurp;

namespace {

const std::string kSounds = MURKVALE_ASSETS "/sound";
const std::string kSquare = MURKVALE_TESTS_DIR "/fixtures/render/square.svg";

class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { ::unsetenv("SDL_AUDIODRIVER"); }
  testsupport::TempDir temp_{"murkvale-data-files"};
  const fs::path dir_ = temp_.path();
};

// What stands where a data file should be.
enum class Hostile { Directory, Fifo, Endless, TooLarge };
struct HostileCase {
  Hostile kind;
  const char* what;
  const char* says;
};
const HostileCase kHostile[] = {
    {Hostile::Directory, "a directory", "Is a directory"},
    {Hostile::Fifo, "a FIFO nobody writes", "not a regular file"},
    {Hostile::Endless, "a link to /dev/zero", "not a regular file"},
    {Hostile::TooLarge, "a file past its kind's limit", "larger than "},
};

void plant(Hostile kind, const fs::path& at, size_t limit) {
  switch (kind) {
    case Hostile::Directory: fs::create_directory(at); break;
    case Hostile::Fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
    case Hostile::Endless: fs::create_symlink("/dev/zero", at); break;
    case Hostile::TooLarge:
      std::ofstream(at) << "x";
      fs::resize_file(at, limit + 1);  // sparse: costs no disk
      break;
  }
}

TEST_F(DataFiles, EveryReaderRefusesWhatIsNoPlainFileOfASaneSize) {
  desktop::SdlAudio audio(kSounds);
  std::string why;
  ASSERT_TRUE(audio.open(why)) << why;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  // Each reader of a kind of data: the name it reads, its limit, and what
  // it said (its error, or what it printed).
  struct Reader {
    const char* kind;
    const char* name;
    size_t limit;
    std::function<std::string(const fs::path& dir, const fs::path& file)> read;
  } readers[] = {
      {"a drawing, in the window", "art.svg", rt::kMaxDrawingBytes,
       [](const fs::path&, const fs::path& file) {
         render::Art art;
         std::string err;
         EXPECT_FALSE(art.load(file.string(), err));
         return err;
       }},
      {"a drawing, headless", "art.svg", rt::kMaxDrawingBytes,
       [](const fs::path& dir, const fs::path&) {
         rt::Library lib;
         lib.drawing("piece", "art");
         return lib.loadArt(dir.string());
       }},
      {"a sound definition", "bang.snd", 1 << 20,
       [](const fs::path& dir, const fs::path&) {
         synth::Info info;
         std::string err;
         EXPECT_FALSE(synth::info(dir.string(), "bang", info, err));
         return err;
       }},
      {"a music file", "Music02.swf", rt::kMaxMusicBytes,
       [&audio](const fs::path&, const fs::path& file) {
         bool ok = true;
         std::string said = testsupport::stderrOf([&] { EXPECT_EQ(audio.playMusic(file.string(), ok), -1); });
         EXPECT_FALSE(ok);
         return said;
       }},
      {"a prebuilt long sound", "mdm.ogg", rt::kMaxMusicBytes,
       [](const fs::path&, const fs::path& file) {
         std::string why;
         EXPECT_FALSE(desktop::OggStream::check(file.string(), 44100, 2, 1000, why, nullptr));
         return why;
       }},
      {"the gamepad mappings", "gamecontrollerdb.txt", rt::kMaxPadMappingsBytes,
       [](const fs::path&, const fs::path& file) {
         return testsupport::stderrOf([&] { desktop::Pads::addMappings(file.string()); });
       }},
  };
  for (const Reader& r : readers) {
    for (const HostileCase& h : kHostile) {
      SCOPED_TRACE(std::string(r.kind) + " that is " + h.what);
      const fs::path dir = dir_ / "case", file = dir / r.name;
      fs::remove_all(dir);
      fs::create_directories(dir);
      plant(h.kind, file, r.limit);
      const auto started = std::chrono::steady_clock::now();
      const std::string said = r.read(dir, file);
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "it waited on the file";
      EXPECT_NE(said.find(file.string()), std::string::npos) << said;
      EXPECT_NE(said.find(h.says), std::string::npos) << said;
      EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(DataFiles, AllTheBrokenSoundDefinitionsAreNamedAsTheDeviceOpens) {
  fs::copy_file(kSounds + "/click.snd", dir_ / "click.snd");
  fs::create_directory(dir_ / "bang.snd");
  fs::create_symlink("/dev/zero", dir_ / "zero.snd");
  std::ofstream(dir_ / "garbage.snd") << "\x01\x02 not a definition\n";
  std::string text = slurp(kSounds + "/click.snd");
  std::ofstream(dir_ / "cut.snd") << text.substr(0, text.size() / 3);
  desktop::SdlAudio audio(dir_.string());
  std::string why;
  bool opened = false;
  const std::string said = testsupport::stderrOf([&] { opened = audio.open(why); });
  ASSERT_TRUE(opened) << why;
  std::vector<std::string> lines;
  std::stringstream ss(said);
  for (std::string line; std::getline(ss, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u) << said;
  for (const char* name : {"bang.snd", "cut.snd", "garbage.snd", "zero.snd"})
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) {
                              return l.rfind("murkvale: sound ", 0) == 0 && l.find(name) != std::string::npos;
                            }),
              1)
        << name << " in\n"
        << said;
  // The good one plays; the game goes on without the rest.
  EXPECT_GT(audio.start("click", 0, 1), 0);
  EXPECT_EQ(audio.start("bang", 0, 1), -1);
}

// Long elements went through a pattern that recursed once per character.
TEST(DrawingText, LongElementsAreScannedNotRecursedInto) {
  std::string path = "<path opacity=\"0.5\" d=\"M0 0";
  for (int i = 0; i < 10000; ++i) path += " L" + std::to_string(i % 500) + " 5";
  path += "\"/>";
  std::string rect = "<rect";
  for (int i = 0; i < 200000; ++i) rect += " a" + std::to_string(i) + "=\"1\"";
  rect += " opacity=\"0.25\" stroke=\"red\" fill=\"none\"/>";
  const std::string svg = "<svg viewBox=\"0 0 10 10\">" + path + rect + "</svg>";
  const std::string flat = render::flattenOpacity(svg);
  std::string wantPath = path, wantRect = rect;
  wantPath.replace(wantPath.find(" opacity"), 8, " fill-opacity");
  wantRect.replace(wantRect.find(" opacity"), 8, " stroke-opacity");
  EXPECT_EQ(flat, "<svg viewBox=\"0 0 10 10\">" + wantPath + wantRect + "</svg>");

  // The headless reader of a drawing's box, on long runs after its name.
  const std::string spaces(200000, ' '), digits(200000, '1');
  EXPECT_FALSE(rt::parseViewBox("<svg viewBox" + spaces + "x viewBox=\"" + digits + "\">"));
  auto box =
      rt::parseViewBox("<svg viewBox=\"" + digits + "\" x=\"" + spaces + "\" viewBox = '1,2 30" + spaces + "40 '>");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->xmin, 1);
  EXPECT_EQ(box->ymin, 2);
  EXPECT_EQ(box->xmax, 31);
  EXPECT_EQ(box->ymax, 42);
  // And the drawing itself, parsed whole.
  const fs::path file = fs::temp_directory_path() / ("murkvale-long-" + std::to_string(::getpid()) + ".svg");
  std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 500 10\">" << path << "</svg>";
  render::Art art;
  std::string err;
  EXPECT_TRUE(art.load(file.string(), err)) << err;
  fs::remove(file);
}

}  // namespace

namespace {

// A picture is written whole under a name nobody has taken, or not at all.
TEST_F(DataFiles, FreshFilesTakeOnlyFreeNamesAndLeaveNothingHalfWritten) {
  auto names = [](int n) { return "shot-" + std::to_string(n) + ".png"; };
  std::ofstream(dir_ / "shot-1.png") << "an older picture";
  const fs::path outside = dir_ / "outside";
  fs::create_symlink(outside, dir_ / "shot-2.png");  // planted, dangling
  std::string path, why;
  ASSERT_TRUE(rt::writeFreshFile(dir_.string(), names, "PNG bytes", path, why)) << why;
  EXPECT_EQ(path, (dir_ / "shot-3.png").string());
  EXPECT_EQ(slurp(path), "PNG bytes");
  EXPECT_EQ(slurp(dir_ / "shot-1.png"), "an older picture");
  EXPECT_FALSE(fs::exists(outside)) << "the planted link was followed";
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  // A write that fails part-way (here a file size limit, as a full disk
  // would) says why and leaves no file, empty or not.
  const fs::path full = dir_ / "full";
  fs::create_directory(full);
  pid_t kid = ::fork();
  ASSERT_GE(kid, 0);
  if (kid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit small{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string p, w;
    const bool saved = rt::writeFreshFile(full.string(), names, std::string(100000, 'x'), p, w);
    ::_exit(!saved && w.find("File too large") != std::string::npos && w.find(full.string()) != std::string::npos ? 0
                                                                                                                  : 1);
  }
  int st = 0;
  ::waitpid(kid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the failure was not told";
  EXPECT_TRUE(fs::is_empty(full));
  EXPECT_FALSE(rt::writeFreshFile((dir_ / "missing").string(), names, "x", path, why));
  EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
}

// Folders are made whole, with the mode asked for (the records' private,
// the screenshots' readable), and a file in the way is an error.
TEST_F(DataFiles, FoldersAreMadeWithTheirModeOrRefused) {
  std::ofstream(dir_ / "file") << "in the way";
  struct Case {
    std::string path;  // under dir_
    mode_t mode;
    bool made;
    int error;  // errno when not
  };
  const Case cases[] = {
      {"records/deep/er", 0700, true, 0}, {"shots/of/play", 0755, true, 0},
      {"records", 0755, true, 0},                                               // there already: left as it is
      {"file", 0700, false, EEXIST},      {"file/below", 0700, false, EEXIST},  // the file is where a folder goes
  };
  const mode_t umask = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    errno = 0;
    EXPECT_EQ(rt::makeDirs((dir_ / c.path).string(), c.mode), c.made);
    if (!c.made) {
      EXPECT_EQ(errno, c.error);
      continue;
    }
    for (fs::path p = c.path; !p.empty(); p = p.parent_path()) {
      struct stat st;
      ASSERT_EQ(::stat((dir_ / p).c_str(), &st), 0) << p;
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << p;
      EXPECT_EQ(st.st_mode & 0777, c.path.rfind("shots", 0) == 0 ? 0755u : 0700u) << p;
    }
  }
  ::umask(umask);
  EXPECT_TRUE(rt::makeDirs("", 0700)) << "no folder to make";
}

// Where the records cannot go, the reason is the system's own and is said
// at once; the game plays on without its default folder.
TEST(DataDirectory, AFolderThatCannotBeMadeIsToldWithItsReason) {
  // sysfs makes no folders, for anyone: root included.
  const std::string script = (fs::temp_directory_path() / ("murkvale-dd-" + std::to_string(::getpid()))).string();
  std::ofstream(script) << "wait 2\n";
  const std::string bin = std::string("'") + MURKVALE_BIN + "' --headless --script '" + script + "'";
  testsupport::Outcome given = testsupport::run(bin + " --data-dir /sys/murkvale-test/records");
  EXPECT_EQ(given.status, 2) << given.out;
  EXPECT_EQ(given.out.rfind("murkvale: cannot create data directory /sys/murkvale-test/records: ", 0), 0u) << given.out;
  EXPECT_EQ(given.out.find("No such file or directory"), std::string::npos) << given.out;
  testsupport::Outcome byDefault = testsupport::run("XDG_DATA_HOME=/sys/murkvale-test " + bin);
  EXPECT_EQ(byDefault.status, 0) << byDefault.out;
  EXPECT_EQ(byDefault.out.rfind("murkvale: cannot create data directory /sys/murkvale-test/murkvale: ", 0), 0u)
      << byDefault.out;
  EXPECT_NE(byDefault.out.find("; saves will be lost\n"), std::string::npos) << byDefault.out;
  EXPECT_EQ(std::count(byDefault.out.begin(), byDefault.out.end(), '\n'), 1) << byDefault.out;
  fs::remove(script);
}

}  // namespace
