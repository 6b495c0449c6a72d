// `cmake --install` into a temporary prefix: every file a desktop needs is
// where it looks, the desktop and store entries pass their validators, and
// the installed game runs from another working directory, also once the
// prefix has been moved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Outcome;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The width and height a PNG file says it has, or 0 x 0.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  unsigned char h[24] = {};
  f.read(reinterpret_cast<char*>(h), sizeof h);
  if (!f || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  auto be = [&](int at) {
    return uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 | h[at + 3];
  };
  return {be(16), be(20)};
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(fs::temp_directory_path() / ("murkvale-install-" + std::to_string(::getpid())));
    fs::remove_all(*root_);
    fs::create_directories(*root_);
    Outcome r = testsupport::run("cmake --install " + quoted(MURKVALE_BUILD_DIR) + " --prefix " + quoted(prefix()));
    installed_ = r.status == 0;
    if (!installed_) std::cerr << r.out;
  }
  static void TearDownTestSuite() {
    fs::remove_all(*root_);
    delete root_;
  }
  void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed"; }

  static fs::path prefix() { return *root_ / "prefix"; }
  static fs::path share() { return prefix() / "share"; }
  // The installed game started from /, with the given script on stdin.
  static Outcome runFrom(const fs::path& pre, const std::string& script, const std::string& extra = "") {
    fs::path file = *root_ / "script.txt";
    std::ofstream(file) << script;
    return testsupport::run("cd / && env -u DISPLAY " + quoted(pre / "bin/murkvale") + " --headless --data-dir " +
                            quoted(*root_ / "data") + " " + extra + " --script " + quoted(file));
  }

  static fs::path* root_;
  static bool installed_;
};

fs::path* Installed::root_ = nullptr;
bool Installed::installed_ = false;

TEST_F(Installed, EveryFileIsInTheUsualPlace) {
  const std::string id = MURKVALE_ID;
  for (const fs::path& rel : {
           fs::path("bin/murkvale"),
           fs::path("share/murkvale/Music02.swf"),
           fs::path("share/murkvale/Music03.swf"),
           fs::path("share/murkvale/prebuilt/stageTheme.ogg"),
           fs::path("share/murkvale/sound/coin.snd"),
           fs::path("share/murkvale/art/screens/title_back.svg"),
           fs::path("share/applications/" + id + ".desktop"),
           fs::path("share/metainfo/" + id + ".metainfo.xml"),
           fs::path("share/icons/hicolor/scalable/apps/" + id + ".svg"),
           fs::path("share/man/man6/murkvale.6"),
           fs::path("share/doc/murkvale/copyright"),
           fs::path("share/doc/murkvale/changelog"),
       })
    EXPECT_TRUE(fs::is_regular_file(prefix() / rel)) << rel;
  // Notes for whoever draws the art are not the game's data.
  for (const auto& e : fs::recursive_directory_iterator(share() / "murkvale"))
    EXPECT_NE(e.path().extension(), ".md") << e.path();
  EXPECT_TRUE(fs::status(prefix() / "bin/murkvale").permissions() != fs::perms::none &&
              (fs::status(prefix() / "bin/murkvale").permissions() & fs::perms::owner_exec) != fs::perms::none);
  // Each PNG size is really that size: a desktop picks the file by its
  // folder and shows what is inside.
  for (uint32_t n : {16u, 24u, 32u, 48u, 64u, 128u, 256u}) {
    std::string dim = std::to_string(n) + "x" + std::to_string(n);
    EXPECT_EQ(pngSize(share() / "icons/hicolor" / dim / "apps" / (id + ".png")), std::make_pair(n, n)) << dim;
  }
  // The manual carries the version it was built with, not a placeholder.
  std::ifstream man(prefix() / "share/man/man6/murkvale.6");
  std::string text((std::istreambuf_iterator<char>(man)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find('@'), std::string::npos);
  EXPECT_NE(text.find(MURKVALE_VERSION), std::string::npos);
  // So does the changelog's newest entry, which the package carries.
  std::ifstream log(prefix() / "share/doc/murkvale/changelog");
  std::string first;
  std::getline(log, first);
  EXPECT_EQ(first.rfind("murkvale (" MURKVALE_VERSION ") ", 0), 0u) << first;
}

TEST_F(Installed, DesktopAndStoreEntriesValidate) {
  const std::string id = MURKVALE_ID;
  Outcome desk = testsupport::run("desktop-file-validate " + quoted(share() / "applications" / (id + ".desktop")));
  EXPECT_EQ(desk.status, 0) << desk.out;
  EXPECT_EQ(desk.out, "") << "warnings count too";
  // The entry starts the installed program and shows the installed icon.
  std::ifstream entry(share() / "applications" / (id + ".desktop"));
  std::string line, exec, icon;
  while (std::getline(entry, line)) {
    if (line.rfind("Exec=", 0) == 0) exec = line.substr(5, line.find(' ', 5) - 5);
    if (line.rfind("Icon=", 0) == 0) icon = line.substr(5);
  }
  EXPECT_TRUE(fs::is_regular_file(prefix() / "bin" / exec)) << exec;
  EXPECT_TRUE(fs::is_regular_file(share() / "icons/hicolor/scalable/apps" / (icon + ".svg"))) << icon;
  // Strict, so that its notes count too; offline, since the screenshots'
  // and homepage's addresses would otherwise be fetched.
  Outcome meta = testsupport::run("appstreamcli validate --strict --no-net " +
                                  quoted(share() / "metainfo" / (id + ".metainfo.xml")));
  EXPECT_EQ(meta.status, 0) << meta.out;
  std::ifstream f(share() / "metainfo" / (id + ".metainfo.xml"));
  std::string xml((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(xml.find("<release version=\"" MURKVALE_VERSION "\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find('@'), std::string::npos) << "a placeholder left unfilled:\n" << xml;
  // Every screenshot it names is one the build took and installed.
  int shots = 0;
  for (size_t at = xml.find("<image"); at != std::string::npos; at = xml.find("<image", at + 1)) {
    size_t open = xml.find('>', at), close = xml.find("</image>", at);
    ASSERT_LT(open, close);
    std::string url = xml.substr(open + 1, close - open - 1);
    fs::path png = share() / "murkvale/screenshots" / url.substr(url.rfind('/') + 1);
    EXPECT_EQ(pngSize(png), std::make_pair(550u, 450u)) << url << " is not " << png;
    ++shots;
  }
  EXPECT_EQ(shots, 4) << xml;
}

TEST_F(Installed, RunsFromAnotherDirectoryAndAfterTheFolderMoves) {
  // Frame 2 loads an external music file; a screenshot needs every drawing.
  const std::string script = "trace on\nwait 1\ngoto 2\nwait 1\nscreenshot " + (*root_ / "shot.png").string() + "\n";
  Outcome r = runFrom(prefix(), script);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("music load Music03.swf ok"), std::string::npos) << r.out;
  EXPECT_EQ(pngSize(*root_ / "shot.png"), std::make_pair(550u, 450u));

  fs::path moved = *root_ / "elsewhere";
  fs::rename(prefix(), moved);
  Outcome again = runFrom(moved, script);
  fs::rename(moved, prefix());
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_NE(again.out.find("music load Music03.swf ok"), std::string::npos) << again.out;
}

TEST_F(Installed, ReadsItsOwnDrawingsNotTheSources) {
  // With one installed drawing gone the game must name that file: had it
  // fallen back to the source tree it would start as if nothing happened.
  fs::path art = share() / "murkvale/art/screens/title_back.svg";
  fs::path aside = *root_ / "title_back.svg";
  fs::rename(art, aside);
  Outcome r = runFrom(prefix(), "wait 1\n");
  fs::rename(aside, art);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find((share() / "murkvale/art").string()), std::string::npos) << r.out;
}

}  // namespace
