// The record store behind SharedObject: round trips, and every kind of bad
// file or directory reads as empty and never crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runtime/player.h"
#include "runtime/records.h"

namespace fs = std::filesystem;

namespace {

struct Records : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("murkvale-rec-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  void writeRaw(const std::string& name, const std::string& text) {
    std::ofstream(dir / (name + ".rec"), std::ios::binary) << text;
  }
};

TEST_F(Records, RoundTripKeepsKindsAndStrangeTexts) {
  rt::RecordStore store(dir.string());
  rt::VarMap data;
  data.set("a", rt::Value("3"));
  data.set("b", rt::Value(1250));
  data.set("odd", rt::Value("tab\there\nnew line \\ back"));
  data.set("flag", rt::Value(true));
  ASSERT_TRUE(store.write("quonel", data));
  rt::VarMap back = store.read("quonel");
  EXPECT_TRUE(back.get("a").isText());
  EXPECT_EQ(back.get("a").str(), "3");
  EXPECT_TRUE(back.get("b").isNumber());
  EXPECT_EQ(back.get("b").num(), 1250);
  EXPECT_EQ(back.get("odd").str(), "tab\there\nnew line \\ back");
  EXPECT_TRUE(back.get("flag").truthy());
  EXPECT_FALSE(fs::exists(dir / "quonel.rec.tmp")) << "no temporary file is left behind";
}

TEST_F(Records, BadFilesReadAsEmpty) {
  rt::RecordStore store(dir.string());
  rt::VarMap good;
  good.set("a", rt::Value("4"));
  ASSERT_TRUE(store.write("good", good));
  std::string text;
  {
    std::ifstream f(dir / "good.rec", std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(f), {});
  }
  std::string flipped = text;
  flipped[text.find("\t4") + 1] = '5';
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"empty file", ""},
      {"garbage", "\x01\x02 not a record at all"},
      {"truncated", text.substr(0, text.size() / 2)},
      {"value changed under the checksum", flipped},
      {"no end line", text.substr(0, text.find("end "))},
      {"wrong magic", "other-format 1\n" + text.substr(text.find('\n') + 1)},
  };
  for (auto& c : cases) {
    writeRaw("bad", c.content);
    EXPECT_EQ(store.read("bad").size(), 0u) << c.what;
  }
  EXPECT_EQ(store.read("missing").size(), 0u);
  fs::create_directories(dir / "adir.rec");
  EXPECT_EQ(store.read("adir").size(), 0u) << "a directory in the record's place";
}

TEST_F(Records, NamesNeverLeaveTheDataDirectory) {
  rt::RecordStore store(dir.string());
  rt::VarMap data;
  data.set("a", rt::Value(1));
  for (const char* name : {"../escape", "a/b", "", ".", "..", "/etc/passwd", "x\ny"}) {
    EXPECT_FALSE(store.write(name, data)) << name;
    EXPECT_EQ(store.read(name).size(), 0u) << name;
  }
  EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.rec"));
}

TEST_F(Records, UnwritableDirectoryFailsQuietlyAndKeepsTheOldRecord) {
  rt::RecordStore store(dir.string());
  rt::VarMap v1;
  v1.set("a", rt::Value("2"));
  ASSERT_TRUE(store.write("quonel", v1));
  rt::VarMap v2;
  v2.set("a", rt::Value("3"));
  // A temporary file that cannot be made (here: a directory in its place,
  // which stops root too) must not touch the record.
  fs::create_directories(dir / "quonel.rec.tmp");
  EXPECT_FALSE(store.write("quonel", v2));
  EXPECT_EQ(store.read("quonel").get("a").str(), "2");
  fs::remove_all(dir / "quonel.rec.tmp");
  if (::geteuid() != 0) {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(store.write("quonel", v2));
    EXPECT_EQ(store.read("quonel").get("a").str(), "2");
  }
}

TEST_F(Records, MissingDirectoryAndNoDirectory) {
  rt::RecordStore gone((dir / "not" / "there").string());
  rt::VarMap v;
  v.set("a", rt::Value(1));
  EXPECT_FALSE(gone.write("quonel", v));
  rt::RecordStore none("");
  EXPECT_FALSE(none.write("quonel", v));
  EXPECT_EQ(none.read("quonel").size(), 0u);
}

TEST_F(Records, SharedObjectFlushTracesAndPersists) {
  rt::Library lib;
  lib.clip("_root", 1);
  std::vector<std::string> trace;
  {
    rt::Player p(lib, {.dataDir = dir.string(), .trace = [&](const std::string& l) { trace.push_back(l); }});
    auto so = p.sharedObject("quonel2");
    EXPECT_EQ(so->data.size(), 0u);
    so->data.set("b", rt::Value("120"));
    EXPECT_TRUE(so->flush());
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"record write quonel2 b \"120\""}));
  rt::Player again(lib, {.dataDir = dir.string()});
  EXPECT_EQ(again.sharedObject("quonel2")->data.get("b").str(), "120");
}

}  // namespace
