// The two save records through the real program: a SAVE in one run is
// there for LOAD in the next; a corrupt or unwritable record never breaks
// the load screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

using GameRun = testsupport::Outcome;

GameRun runGame(const fs::path& dataDir, const std::string& script) {
  fs::path file = dataDir.parent_path() / (dataDir.filename().string() + "-script.txt");
  std::ofstream(file) << script;
  GameRun r = testsupport::runGame(dataDir.string(), file.string());
  fs::remove(file);
  return r;
}

// Button centres on the interlude and the load screen.
constexpr const char* kInterludeSave = "click 260 366\n";
constexpr const char* kLoadSave = "click 260 279\n";
constexpr const char* kLoadLoad = "click 260 318\n";

// SAVE on interlude 3 with the given score, in one run of the program.
std::string saveAtInterlude3(int score) {
  return "goto l_3\nset _root.sv " + std::to_string(score) + "\n" + kInterludeSave + "wait 1\n" + kLoadSave +
         "wait 1\n";
}

class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("murkvale-flow-rec-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(Records, SaveInOneRunLoadsInTheNext) {
  GameRun save = runGame(dir, saveAtInterlude3(42));
  ASSERT_EQ(save.status, 0) << save.out;

  GameRun load = runGame(dir, std::string("goto sar\n") +
                                  "expect _root.inp.text == \"3\"\n"
                                  "expect _root.inp2.text == \"42\"\n" +
                                  kLoadLoad +
                                  "expect _root._currentframe == 9\n"
                                  "expect _root.sv == \"42\"\n"
                                  // Still the record's text (quirk::kLoadedScoreStaysText).
                                  "print _root.sv\n"
                                  "wait 1\n"
                                  "expect _root.sasa.text == \"42\"\n"
                                  // GO then enters stage 4 with the loaded score, and the
                                  // hero appears over the four coins at his left, which
                                  // count on top.
                                  "click 260 275\nwait 9\n"
                                  "expect _root._currentframe == 10\n"
                                  "expect _root.sv == 46\n");
  EXPECT_EQ(load.status, 0) << load.out;
  EXPECT_NE(load.out.find("_root.sv = \"42\"\n"), std::string::npos) << load.out;
}

// Every level a record can hold resumes at its own interlude, and GO there
// enters the stage after it; the last one leads to the final stage.
TEST_F(Records, EachSavedLevelLoadsItsInterlude) {
  const struct {
    const char* label;
    int interlude, next;
  } levels[] = {{"l_1", 5, 6}, {"l_2", 7, 8}, {"l_3", 9, 10}, {"l_4", 11, 12}, {"l_5", 13, 14}, {"l_6", 16, 17}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.label);
    fs::remove_all(dir);
    fs::create_directories(dir);
    GameRun save =
        runGame(dir, std::string("goto ") + l.label + "\n" + kInterludeSave + "wait 1\n" + kLoadSave + "wait 1\n");
    ASSERT_EQ(save.status, 0) << save.out;
    GameRun load = runGame(dir, std::string("goto sar\n") + kLoadLoad + "expect _root._currentframe == " +
                                    std::to_string(l.interlude) + "\nwait 1\nclick 260 275\nwait 9\n" +
                                    "expect _root._currentframe == " + std::to_string(l.next) + "\n");
    EXPECT_EQ(load.status, 0) << load.out;
  }
}

TEST_F(Records, SaveFromTheTitleWritesBackWhatWasStored) {
  ASSERT_EQ(runGame(dir, saveAtInterlude3(17)).status, 0);
  // The title's LOAD opens the screen with nok 3: SAVE keeps the stored
  // texts even though the game's own state now says otherwise.
  GameRun again = runGame(
      dir, std::string("goto menu\nset _root.levelReached 5\nset _root.sv 99\ngoto sar\n") + kLoadSave + "wait 1\n");
  ASSERT_EQ(again.status, 0) << again.out;
  GameRun check = runGame(dir, "goto sar\nexpect _root.inp.text == \"3\"\nexpect _root.inp2.text == \"17\"\n");
  EXPECT_EQ(check.status, 0) << check.out;
}

// Records the game once kept in a file each, written by hand.
std::string oldRecord(const std::string& body) {
  uint32_t h = 2166136261u;
  for (unsigned char c : body) h = (h ^ c) * 16777619u;
  char sum[16];
  std::snprintf(sum, sizeof sum, "%08x", h);
  return "murkvale-record 1\n" + body + "end " + sum + "\n";
}

// Files of the two records in the data directory, each spoilt a different
// way; the screen must read every one of them as empty.
TEST_F(Records, CorruptRecordsReadAsEmpty) {
  const std::pair<const char*, const char*> spoilt[] = {
      {"garbage", "\x01\x02not a record at all\xff\n"},
      {"truncated", "murkvale-records 2\nrecord quonel\na\ts\t3\n"},
      {"bad checksum", "murkvale-records 2\nrecord quonel\na\ts\t3\nend 00000000\n"},
      {"old layout, bad checksum", "murkvale-record 1\na\ts\t3\nend 00000000\n"},
      {"empty file", ""},
  };
  const std::string emptyLoad = std::string("goto sar\n") +
                                "expect _root.inp.text == \"\"\n"
                                "expect _root.inp2.text == \"\"\n" +
                                kLoadLoad + "expect _root._currentframe == 18\nexpect _root.sv == \"\"\n";
  for (auto& [what, text] : spoilt) {
    SCOPED_TRACE(what);
    for (const char* f : {"murkvale.records", "quonel.rec", "quonel2.rec"})
      std::ofstream(dir / f, std::ios::binary) << text;
    GameRun r = runGame(dir, emptyLoad);
    EXPECT_EQ(r.status, 0) << r.out;
  }
  // A good old level record next to a spoilt old score record resumes with
  // an empty score.
  fs::remove(dir / "murkvale.records");
  std::ofstream(dir / "quonel.rec", std::ios::binary) << oldRecord("a\ts\t3\n");
  std::ofstream(dir / "quonel2.rec", std::ios::binary) << "nonsense";
  GameRun r = runGame(
      dir, std::string("goto sar\n") + kLoadLoad + "expect _root._currentframe == 9\nexpect _root.sv == \"\"\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // Both records share one file now: one bit changed in it loses both.
  ASSERT_EQ(runGame(dir, saveAtInterlude3(8)).status, 0);
  std::string file;
  {
    std::ifstream in(dir / "murkvale.records", std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_NE(file.find("\t8"), std::string::npos) << file;
  file[file.find("\t8") + 1] = '9';
  std::ofstream(dir / "murkvale.records", std::ios::binary) << file;
  fs::remove(dir / "quonel.rec");
  fs::remove(dir / "quonel2.rec");
  r = runGame(dir, emptyLoad);
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(Records, OldRecordsStillLoad) {
  std::ofstream(dir / "quonel.rec", std::ios::binary) << oldRecord("a\ts\t3\n");
  std::ofstream(dir / "quonel2.rec", std::ios::binary) << oldRecord("b\ts\t61\n");
  GameRun r = runGame(dir, std::string("goto sar\nexpect _root.inp.text == \"3\"\nexpect _root.inp2.text == \"61\"\n") +
                               kLoadLoad + "expect _root._currentframe == 9\nexpect _root.sv == \"61\"\n");
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(Records, UnwritableRecordIsToldOnStandardErrorOnly) {
  // A directory where the records' file would go: nothing can be written
  // there, whoever runs the test.
  fs::create_directories(dir / "murkvale.records");
  GameRun save = runGame(dir, "trace on\n" + saveAtInterlude3(5) + "expect _root._currentframe == 18\n");
  EXPECT_EQ(save.status, 0) << save.out;
  EXPECT_NE(save.out.find("murkvale: a save was lost: cannot replace"), std::string::npos) << save.out;
  EXPECT_NE(save.out.find(" record failed cannot replace"), std::string::npos) << "the trace says so: " << save.out;
  // Neither record was written: the two go to the disk together or not.
  fs::remove(dir / "murkvale.records");
  GameRun load = runGame(dir, "goto sar\nexpect _root.inp.text == \"\"\nexpect _root.inp2.text == \"\"\n");
  EXPECT_EQ(load.status, 0) << load.out;
}

}  // namespace
