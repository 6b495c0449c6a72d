// The record store behind SharedObject: round trips, and every kind of bad
// file or directory reads as empty and never crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "runtime/player.h"
#include "runtime/records.h"

namespace fs = std::filesystem;

namespace {

// Every test works in its own directory, named from the process id and the test's name, so tests
// running side by side in separate processes do not meet. Children forked by a test inherit the
// path already computed and so share their parent's directory.
struct Records : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("murkvale-rec-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so whatever an earlier run left under the same name is
    // cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // A test may have taken away write permission. The owner's rights are added back first,
    // because entries cannot be deleted from a directory the owner may not write.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  // Binary mode keeps NUL and control bytes as given. The stream is a temporary, closed at the end
  // of the statement, so the text is in the file before the next read.
  void writeRaw(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  static std::string slurp(const fs::path& file) {
    std::ifstream f(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // What the directory holds besides the shared file and its lock.
  std::set<std::string> strays() const {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      if (n != "murkvale.records" && n != "murkvale.lock") out.insert(n);
    }
    return out;
  }
};

rt::VarMap one(const char* key, rt::Value v) {
  rt::VarMap m;
  m.set(key, std::move(v));
  return m;
}

TEST_F(Records, RoundTripKeepsKindsAndStrangeTexts) {
  rt::RecordStore store(dir.string());
  rt::VarMap data;
  data.set("a", rt::Value("3"));
  data.set("b", rt::Value(1250));
  data.set("odd", rt::Value("tab\there\nnew line \\ back"));
  data.set("flag", rt::Value(true));
  // Keys that look like the file's own lines.
  data.set("end 00000000", rt::Value("e"));
  data.set("record quonel2", rt::Value("r"));
  ASSERT_TRUE(store.write("quonel", data));
  rt::VarMap back = store.read("quonel");
  EXPECT_TRUE(back.get("a").isText());
  EXPECT_EQ(back.get("a").str(), "3");
  EXPECT_TRUE(back.get("b").isNumber());
  EXPECT_EQ(back.get("b").num(), 1250);
  EXPECT_EQ(back.get("odd").str(), "tab\there\nnew line \\ back");
  EXPECT_TRUE(back.get("flag").truthy());
  EXPECT_EQ(back.get("end 00000000").str(), "e");
  EXPECT_EQ(back.get("record quonel2").str(), "r");
  // The key "record quonel2" written above must stay a field of "quonel"; if it were taken for a
  // header line, a second record would show up here.
  EXPECT_EQ(store.read("quonel2").size(), 0u);
  EXPECT_TRUE(strays().empty()) << "no temporary file is left behind";
}

TEST_F(Records, BadFilesReadAsEmpty) {
  rt::RecordStore store(dir.string());
  ASSERT_TRUE(store.write("good", one("a", rt::Value("4"))));
  const std::string text = slurp(store.file());
  std::string flipped = text;
  // The field's line is "a", tab, "s", tab, "4". The search finds the last tab and the digit, and
  // adding 1 steps over the tab, so only 4 becomes 5 while the end line keeps the checksum made
  // for 4.
  flipped[text.find("\t4") + 1] = '5';
  // Each case replaces the whole file and must hide the good record. In the last one the length 19
  // is given because the 18 characters of the magic are followed by a NUL, at which a plain
  // literal would be cut off.
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"empty file", ""},
      {"garbage", "\x01\x02 not a record at all"},
      {"truncated", text.substr(0, text.size() / 2)},
      {"value changed under the checksum", flipped},
      {"no end line", text.substr(0, text.find("end "))},
      {"text after the end line", text + "record good\na\ts\t6\n"},
      {"wrong magic", "other-format 1\n" + text.substr(text.find('\n') + 1)},
      {"field before any record", "murkvale-records 2\na\ts\t3\nend 00000000\n"},
      {"a NUL in the magic", std::string("murkvale-records 2\0", 19) + "\n"},
  };
  for (auto& c : cases) {
    writeRaw(store.file(), c.content);
    EXPECT_EQ(store.read("good").size(), 0u) << c.what;
  }
  EXPECT_EQ(store.read("missing").size(), 0u);
  fs::remove(store.file());
  fs::create_directories(store.file());
  EXPECT_EQ(store.read("good").size(), 0u) << "a directory in the file's place";
  // This removes the empty directory; while it stands under that name, the file for the next check
  // cannot be opened for writing.
  fs::remove(store.file());
  // Larger than any record the game writes: not read at all.
  writeRaw(store.file(), text + std::string(rt::RecordStore::kMaxFileBytes, 'x'));
  EXPECT_EQ(store.read("good").size(), 0u) << "an oversized file";
}

TEST_F(Records, OldOneFilePerRecordStillReads) {
  // The layout before all records shared one file, written by hand.
  std::string body = "a\ts\t3\nb\tn\t12.5\n";
  // 32-bit FNV-1a, worked out here independently of the store. Each byte is xored in before the
  // multiplication, the unsigned type makes the overflow wrap, and unsigned char stops bytes above
  // 127 from being sign-extended.
  uint32_t h = 2166136261u;
  for (unsigned char c : body) h = (h ^ c) * 16777619u;
  char sum[16];
  // Padded with zeros to eight digits, the width the end line uses; with the closing NUL that
  // takes 9 of the 16 bytes.
  std::snprintf(sum, sizeof sum, "%08x", h);
  writeRaw(dir / "quonel.rec", "murkvale-record 1\n" + body + "end " + sum + "\n");
  writeRaw(dir / "quonel2.rec", "murkvale-record 1\nb\ts\t3\nend 00000000\n");
  rt::RecordStore store(dir.string());
  rt::VarMap old = store.read("quonel");
  EXPECT_EQ(old.get("a").str(), "3");
  EXPECT_EQ(old.get("b").num(), 12.5);
  EXPECT_EQ(store.read("quonel2").size(), 0u) << "a spoilt old record is empty";
  // A record in the shared file wins over its old file; the others still
  // come from theirs.
  ASSERT_TRUE(store.write("quonel2", one("b", rt::Value("7"))));
  EXPECT_EQ(store.read("quonel2").get("b").str(), "7");
  EXPECT_EQ(store.read("quonel").get("a").str(), "3");
  ASSERT_TRUE(store.write("quonel", one("a", rt::Value("9"))));
  EXPECT_EQ(store.read("quonel").get("a").str(), "9");
}

TEST_F(Records, ManyKeysAndRepeatedKeysRead) {
  // Near the size limit with short keys: every one comes back, and a key
  // written twice keeps its last value.
  std::string body = "record big\n";
  // Each line is three key characters, two tabs, the kind and a newline, 7 bytes, so the body
  // comes to about 770,000 bytes.
  const int n = 110000;
  std::string alphabet;  // printable, no capitals (names fold case), no escapes
  for (char c = '!'; c <= '~'; ++c)
    if (!(c >= 'A' && c <= 'Z') && c != '\\') alphabet += c;
  // 94 printable characters less 26 capitals and the backslash leave 67, and 67 cubed is 300,763,
  // so 110,000 three-character keys can all differ.
  const size_t m = alphabet.size();
  // Writes i in base m, lowest digit first. For 12345 with m = 67 the digits are 17, 50 and 2,
  // which gives the key "2n#".
  auto key = [&](int i) { return std::string{alphabet[i % m], alphabet[i / m % m], alphabet[i / m / m % m]}; };
  for (int i = 0; i < n; ++i) body += key(i) + "\ts\t\n";
  // The last key, for 109999, has digits 52, 33 and 24, that is "p]9". It contains a letter, so
  // its upper-case form "P]9" really is a different spelling of the same name.
  std::string again = key(n - 1);
  for (char& c : again) c = char(std::toupper(static_cast<unsigned char>(c)));
  body += again + "\ts\tlast\n";
  uint32_t h = 2166136261u;
  for (unsigned char c : body) h = (h ^ c) * 16777619u;
  char sum[16];
  std::snprintf(sum, sizeof sum, "%08x", h);
  std::string text = "murkvale-records 2\n" + body + "end " + sum + "\n";
  // Guards the premise: a text over the limit would say nothing about how many keys can be read.
  ASSERT_LT(text.size(), size_t(rt::RecordStore::kMaxFileBytes));
  rt::RecordStore::Records all;
  ASSERT_TRUE(rt::RecordStore::decode(text, all));
  const rt::VarMap& big = all["big"];
  // Still n and not n + 1, since the upper-case line updates an existing entry.
  EXPECT_EQ(big.size(), size_t(n));
  EXPECT_TRUE(big.get(key(12345)).isText());
  EXPECT_EQ(big.get(key(n - 1)).str(), "last") << "names fold case; the last one written wins";
}

TEST_F(Records, NamesNeverLeaveTheDataDirectory) {
  rt::RecordStore store(dir.string());
  rt::VarMap data;
  data.set("a", rt::Value(1));
  for (const char* name : {"../escape", "a/b", "", ".", "..", "/etc/passwd", "x\ny"}) {
    EXPECT_FALSE(store.write(name, data)) << name;
    EXPECT_EQ(store.read(name).size(), 0u) << name;
  }
  // With the old layout's suffix, "../escape" would have landed here, one level above the data
  // directory.
  EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.rec"));
}

TEST_F(Records, UnwritableDirectoryFailsWithAReasonAndKeepsTheOldRecord) {
  rt::RecordStore store(dir.string());
  ASSERT_TRUE(store.write("quonel", one("a", rt::Value("2"))));
  std::string why;
  // A directory in the file's place stops the replacement, whoever runs
  // the test; the old record, in its old file here, stays readable.
  fs::rename(store.file(), dir / "kept");
  writeRaw(dir / "quonel.rec", "");
  fs::create_directories(store.file());
  EXPECT_FALSE(store.write("quonel", one("a", rt::Value("3")), &why));
  EXPECT_NE(why.find("murkvale.records"), std::string::npos) << why;
  EXPECT_NE(why.find(": "), std::string::npos) << "the system's reason is given: " << why;
  // Both names were put there by the test itself, so any third one would come from the failed
  // save.
  EXPECT_TRUE(strays() == (std::set<std::string>{"kept", "quonel.rec"})) << "no temporary is left behind";
  // A regular file cannot be renamed onto a directory, so the directory has to go before the kept
  // file returns.
  fs::remove_all(store.file());
  fs::rename(dir / "kept", store.file());
  EXPECT_EQ(store.read("quonel").get("a").str(), "2");
  // Root is not held back by permission bits, so the refusal can only be seen as another user.
  if (::geteuid() != 0) {
    // Read and execute still let existing files be opened, but no new entry can be made. TearDown
    // gives the rights back.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(store.write("quonel", one("a", rt::Value("3")), &why));
    EXPECT_NE(why.find("Permission denied"), std::string::npos) << why;
    EXPECT_EQ(store.read("quonel").get("a").str(), "2");
  }
}

TEST_F(Records, LinksLeftInTheDirectoryAreNeverWrittenThrough) {
  // Stale temporaries of any name, linked to a file elsewhere: a save
  // must make its own and leave the linked file alone.
  fs::path victim = dir.parent_path() / (dir.filename().string() + "-victim");
  writeRaw(victim, "precious");
  for (const char* n : {"quonel.rec.tmp", "murkvale.records.tmp", ".murkvale.records.tmp"})
    fs::create_symlink(victim, dir / n);
  rt::RecordStore store(dir.string());
  ASSERT_TRUE(store.write("quonel", one("a", rt::Value("4"))));
  ASSERT_TRUE(store.write("quonel2", one("b", rt::Value("5"))));
  EXPECT_EQ(slurp(victim), "precious");
  // The link must also still be a link, neither replaced by a regular file nor cleaned away.
  EXPECT_TRUE(fs::is_symlink(dir / "quonel.rec.tmp"));
  EXPECT_EQ(store.read("quonel").get("a").str(), "4");
  fs::remove(victim);
}

TEST_F(Records, TwoGamesSavingIntoOneDirectoryKeepBothRecords) {
  // Each process writes its own record over and over; the lock keeps one
  // from replacing the file with a copy that lacks the other's record.
  const int rounds = 150;
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = ::fork();
    ASSERT_GE(kids[k], 0);
    // The child leaves through _exit, with its result as the status. Returning would carry on with
    // the remaining tests in a second process, and plain exit would run the handlers inherited
    // from the parent.
    if (kids[k] == 0) {
      rt::RecordStore store(dir.string());
      bool ok = true;
      // Failures add up in ok without ending the loop, so both processes keep competing for all
      // their rounds.
      for (int i = 1; i <= rounds; ++i) ok &= store.write(k ? "quonel2" : "quonel", one("n", rt::Value(i)));
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t kid : kids) {
    int st = 0;
    ASSERT_EQ(::waitpid(kid, &st, 0), kid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  rt::RecordStore store(dir.string());
  // Each record must hold its writer's last round, 150. A lost update would show as a smaller
  // number or a missing field.
  EXPECT_EQ(store.read("quonel").get("n").num(), rounds);
  EXPECT_EQ(store.read("quonel2").get("n").num(), rounds);
  EXPECT_TRUE(strays().empty());
}

TEST_F(Records, SavesKilledAtAnyMomentLeaveTheOldPairOrTheNew) {
  // A child saves the two records in one commit, numbered alike, as fast as
  // it can; killed at random moments, the file always holds one whole pair.
  std::mt19937 rng(14);
  int seen = 0;
  for (int kill = 0; kill < 40; ++kill) {
    pid_t kid = ::fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
      rt::RecordStore store(dir.string());
      for (int i = 1;; ++i) {
        store.stage("quonel", one("n", rt::Value(i)));
        store.stage("quonel2", one("n", rt::Value(i)));
        store.commit();
      }
    }
    ::usleep(useconds_t(rng() % 20000));
    ::kill(kid, SIGKILL);
    ::waitpid(kid, nullptr, 0);
    rt::RecordStore store(dir.string());
    rt::Value a = store.read("quonel").get("n"), b = store.read("quonel2").get("n");
    ASSERT_EQ(a.isUndefined(), b.isUndefined()) << "after kill " << kill;
    if (!a.isUndefined()) {
      ASSERT_EQ(a.num(), b.num()) << "after kill " << kill;
      ++seen;
    }
  }
  EXPECT_GT(seen, 0) << "some saves completed before their kill";
  // What the killed saves left is cleared by the next one; names that only
  // look like ours, and links, are not ours to remove.
  writeRaw(dir / ".murkvale.records.kept", "not ours");
  writeRaw(dir / ".murkvale.records.ABCDEF", "a temporary like ours");
  fs::create_symlink("/nowhere", dir / ".murkvale.records.LINK00");
  rt::RecordStore store(dir.string());
  ASSERT_TRUE(store.write("quonel", one("n", rt::Value(1))));
  EXPECT_EQ(strays(), (std::set<std::string>{".murkvale.records.LINK00", ".murkvale.records.kept"}));
}

TEST_F(Records, FlushesOfOneFrameCycleReachTheDiskTogether) {
  rt::Library lib;
  lib.clip("_root", 1);
  rt::RecordStore store(dir.string());
  std::vector<std::string> trace;
  // The host hears of every commit that reached the disk, once.
  struct Host : rt::NullHost {
    int saved = 0;
    void recordsSaved() override { ++saved; }
  } host;
  rt::Player p(lib,
               {.dataDir = dir.string(), .host = &host, .trace = [&](const std::string& l) { trace.push_back(l); }});
  p.start();
  EXPECT_EQ(host.saved, 0);
  auto level = p.sharedObject("quonel"), score = p.sharedObject("quonel2");
  level->data.set("a", rt::Value("4"));
  score->data.set("b", rt::Value("90"));
  EXPECT_TRUE(level->flush());
  EXPECT_EQ(store.read("quonel").size(), 0u) << "nothing is written in the middle of a cycle";
  EXPECT_EQ(p.sharedObject("quonel")->data.get("a").str(), "4") << "but the game reads what it flushed";
  EXPECT_TRUE(score->flush());
  p.step();
  EXPECT_EQ(store.read("quonel").get("a").str(), "4");
  EXPECT_EQ(store.read("quonel2").get("b").str(), "90");
  EXPECT_EQ(host.saved, 1);
  p.step();
  EXPECT_EQ(host.saved, 1) << "a cycle without a flush saves nothing";

  // A failed write is told to the trace (and standard error), not the game.
  fs::remove(store.file());
  fs::create_directories(store.file());
  trace.clear();
  EXPECT_TRUE(level->flush());
  p.step();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0], "record write quonel a \"4\"");
  EXPECT_EQ(trace[1].rfind("record failed cannot replace ", 0), 0u) << trace[1];
  EXPECT_EQ(host.saved, 1) << "a failed write is no save";
}

TEST_F(Records, MissingDirectoryAndNoDirectory) {
  // Two levels are missing below the test's directory, and a write is expected to fail rather than
  // create them.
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
    // This player is never started or stepped, so the flushed record has to be on disk by the time
    // the block ends and destroys it.
    rt::Player p(lib, {.dataDir = dir.string(), .trace = [&](const std::string& l) { trace.push_back(l); }});
    auto so = p.sharedObject("quonel2");
    EXPECT_EQ(so->data.size(), 0u);
    so->data.set("b", rt::Value("120"));
    EXPECT_TRUE(so->flush());
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"record write quonel2 b \"120\""}));
  // A new player has nothing in memory, so the value can only come from the file.
  rt::Player again(lib, {.dataDir = dir.string()});
  EXPECT_EQ(again.sharedObject("quonel2")->data.get("b").str(), "120");
}

}  // namespace
