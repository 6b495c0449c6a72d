// The command line and the automation script format, through the real
// program: exit statuses, messages and the printed value formats.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Outcome;

// Checks the program from outside: a shell command line starts the built binary, and the exit
// status and printed text that come back are compared with what the test expects. This helper puts
// the script text in a temporary file and redirects it to standard input, where `--script -` reads
// it; scriptFile() supplies scripts that are opened by path instead. OptionsReachTheLaunch alone
// calls the argument parser in-process. The tests share nothing but the temp directory, where
// names carry the process id to keep separate test processes apart.
Outcome run(const std::string& args, const std::string& stdinText = "") {
  fs::path in = fs::temp_directory_path() / ("murkvale-cli-in-" + std::to_string(::getpid()));
  // The unnamed stream closes at the end of the statement, so the text is in the file before the
  // program opens it.
  std::ofstream(in) << stdinText;
  // args goes in unquoted so that the shell splits it into words: `--data-dir ''` arrives as an
  // option and an empty argument. The two paths stand in single quotes and must hold none
  // themselves.
  Outcome r = testsupport::run(std::string("'") + MURKVALE_BIN + "' " + args + " < '" + in.string() + "'");
  fs::remove(in);
  return r;
}

std::string scriptFile(const std::string& name, const std::string& text) {
  fs::path p = fs::temp_directory_path() / ("murkvale-cli-" + std::to_string(::getpid()) + "-" + name);
  std::ofstream(p) << text;
  return p.string();
}

TEST(Cli, ExitStatusesAndMessages) {
  std::string bad = scriptFile("bad.txt", "wait 1\n\nfly away\n");
  std::string late = scriptFile("late.txt", "wait 1\nseed 4\n");
  // Both expectations are false, and the run goes on past the first one: two FAIL lines come out,
  // then status 1.
  std::string failing = scriptFile("fail.txt", "wait 1\nexpect _root._currentframe == 2\nexpect _root.nothing == 0\n");
  // Status 2 goes with arguments or a script that are refused, 1 with a script that ran and had a
  // failed expectation. A `stage` command shuts out a later seed just as a wait does.
  struct Case {
    std::string args, stdinText;
    int status;
    // Searched for anywhere in the output; an empty string is found in any text, so those rows
    // rest on the status alone.
    std::string says;
  } cases[] = {
      {"--version", "", 0, "murkvale "},
      {"--help", "", 0, "usage: murkvale"},
      {"--bogus", "", 2, "unknown argument --bogus"},
      {"--headless", "", 2, "--headless needs --script"},
      {"--seed -4 --headless --script -", "", 2, "--seed needs a number"},
      {"--headless --script - stray", "", 2, "unknown argument stray"},
      {"--headless --script /no/such/file.txt", "", 2, "/no/such/file.txt:0: cannot be read"},
      {"--headless --script " + bad, "", 2, bad + ":3: unknown command fly"},
      {"--headless --script " + late, "", 2, late + ":2: seed must come before the first wait"},
      {"--headless --script -", "wait 1\nkey nokey\n", 2, "-:2: key needs a key"},
      {"--headless --script -", "stage 8 released\n", 2, "-:1: stage needs a stage number from 1 to 7"},
      {"--headless --script -", "stage 2 held\n", 2, "-:1: stage needs a stage number from 1 to 7"},
      {"--headless --script -", "stage 2 released\nseed 3\n", 2, "-:2: seed must come before the first wait"},
      {"--headless --script " + failing, "", 1,
       "FAIL line 2: _root._currentframe = 1\nFAIL line 3: _root.nothing = undefined"},
      {"--headless --script -", "wait 2\nexpect _root._currentframe == 1\n", 0, ""},
      // The window's own options change nothing in a headless run.
      {"--headless --reduced-flashing --config /no/such/dir/s.toml --script -",
       "wait 2\nexpect _root._currentframe == 1\n", 0, ""},
  };
  for (auto& c : cases) {
    Outcome r = run(c.args, c.stdinText);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST(Cli, PrintsValuesInTheirWrittenForms) {
  Outcome r = run("--headless --script -",
                  "set _root.n 275.9\nset _root.t \"12\"\nset _root.q \"say \\\"hi\\\"\"\nset _root.b true\n"
                  "wait 1\nprint _root.n\nprint _root.t\nprint _root.q\nprint _root.b\nprint _root.none\n"
                  "print _root\nexpect _root.t == 12\nexpect _root.t < 13\nexpect _root.n == 275.9000001\n"
                  "expect _root.none == undefined\nexpect _root.none != 0\nbounds _root.none\n");
  // Status 0 means the five expectations held: the string "12" compares as the number 12, 275.9
  // equals 275.9000001 within a tolerance, and undefined is not 0.
  EXPECT_EQ(r.status, 0) << r.out;
  // The whole output is compared, so an expectation that holds must print nothing.
  EXPECT_EQ(r.out,
            "_root.n = 275.9\n_root.t = \"12\"\n_root.q = \"say \\\"hi\\\"\"\n_root.b = true\n"
            "_root.none = undefined\n_root = _root\n_root.none bounds = empty\n");
}

TEST(Cli, SameSeedSameRun) {
  // The seed reaches the game: a headless run prints the same thing twice
  // and its trace counts frames from the start.
  std::string s = "seed 9\ntrace on\nwait 3\ngoto sar\nwait 1\ngoto 3\n";
  // Both runs use the same input file name, which works because the first initialiser is complete
  // before the second begins.
  Outcome a = run("--headless --script -", s), b = run("--headless --script -", s);
  EXPECT_EQ(a.out, b.out);
  // The number after @ is the count of frames waited: three at `goto sar`, which lands on frame
  // 18, and four at `goto 3`.
  EXPECT_NE(a.out.find("@3 frame 18\n"), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("@4 frame 3\n"), std::string::npos) << a.out;
}

// The parser on its own: what each option puts into the launch, and the one
// line that names a bad argument.
TEST(Cli, OptionsReachTheLaunch) {
  struct Case {
    std::vector<const char*> args;
    // No value means the launch goes ahead; a number is the exit status to stop with.
    std::optional<int> status;
    std::string says;  // on the error stream; empty when it must stay quiet
  } cases[] = {
      {{"--headless", "--script", "s.txt", "--seed", "4294967295", "--data-dir", "d", "--config", "c.toml",
        "--reduced-flashing"},
       std::nullopt,
       ""},
      {{"--record", "r.txt", "--seed=0"}, std::nullopt, ""},
      {{"--script", "a.txt", "--script", "b.txt"}, std::nullopt, ""},  // the last one counts
      {{"--seed", "4294967296"}, 2, "--seed needs a number from 0 to 4294967295"},
      {{"--seed", "12x"}, 2, "--seed needs a number from 0 to 4294967295"},
      {{"--seed"}, 2, "--seed needs a number"},
      {{"--script"}, 2, "--script needs a file"},
      {{"--record"}, 2, "--record needs a file"},
      {{"--data-dir"}, 2, "--data-dir needs a directory"},
      {{"--data-dir", ""}, 2, "--data-dir needs a directory"},
      {{"--config"}, 2, "--config needs a file"},
      {{"--headless", "--record", "r", "--script", "-"}, 2, "--record needs a window, not --headless"},
      {{"--script", "-", "--record", "r"}, 2, "--script and --record cannot be combined"},
      {{"-x"}, 2, "unknown argument -x"},
  };
  for (auto& c : cases) {
    std::vector<const char*> argv{"murkvale"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    app::LaunchOptions o;
    std::ostringstream out, err;
    auto status = app::parseCommandLine(int(argv.size()), argv.data(), o, out, err);
    SCOPED_TRACE(c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(status, c.status) << err.str();
    // rfind from position 0 matches only at the start, and the newline closes the message. That
    // tells `--seed` with no value, where the text ends at "a number", from 4294967296, one past
    // the 32-bit range, where it goes on to give the range.
    if (c.says.empty())
      EXPECT_EQ(err.str(), "");
    else
      EXPECT_EQ(err.str().rfind("murkvale: " + c.says + "\n", 0), 0u) << err.str();
  }
  const char* full[] = {"murkvale", "--headless", "--script",          "s.txt",
                        "--seed",   "4294967295", "--data-dir",        "d",
                        "--config", "c.toml",     "--reduced-flashing"};
  app::LaunchOptions o;
  std::ostringstream out, err;
  // Tests whether a status came back, not its value: a returned 0 would fail here too.
  ASSERT_FALSE(app::parseCommandLine(11, full, o, out, err));
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scriptFile, "s.txt");
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_EQ(o.configFile, "c.toml");
  EXPECT_TRUE(o.reducedFlashing);
  const char* twice[] = {"murkvale", "--script", "a.txt", "--script", "b.txt"};
  app::LaunchOptions t;
  ASSERT_FALSE(app::parseCommandLine(5, twice, t, out, err));
  EXPECT_EQ(t.scriptFile, "b.txt");
  EXPECT_FALSE(t.seed);
  EXPECT_FALSE(t.reducedFlashing);
}

TEST(Cli, HostileScriptsAreOneLineErrors) {
  using namespace std::string_literals;
  // 2 << 20 is 2,097,152 characters: far over the 40 that the message keeps, yet under the 16 MB
  // file limit, so the word gets as far as the command check.
  std::string longWord(2 << 20, 'x');
  struct Case {
    const char* what;
    // The NUL case needs the `s` suffix on its literal: without it the string would end at `wait
    // 5` and the byte would never reach the program.
    std::string args, stdinText;
    std::string says;
  } cases[] = {
      {"a wait beyond any integer", "--headless --script -", "wait 99999999999999999999999\n",
       "-:1: wait needs a frame count"},
      {"a seed beyond any integer", "--headless --script -", "seed 99999999999999999999999\n",
       "-:1: seed needs a number"},
      {"a key code beyond any integer", "--headless --script -", "wait 1\nkey 99999999999999999999999\n",
       "-:2: key needs a key"},
      {"a NUL inside a line", "--headless --script -", "wait 5\0junk\n"s, "-:1: a NUL byte in the line"},
      {"control bytes are shown escaped", "--headless --script -", "fly\x1b[31mred\n",
       "-:1: unknown command fly\\x1b[31mred"},
      {"a megabyte word is cut", "--headless --script -", longWord + "\n",
       "-:1: unknown command " + std::string(40, 'x') + "...\n"},
      {"a directory as the script", "--headless --script " + fs::temp_directory_path().string(), "",
       fs::temp_directory_path().string() + ":0: cannot be read: Is a directory"},
      {"an endless device", "--headless --script /dev/zero", "", "/dev/zero:0: cannot be read: larger than 16 MB"},
      {"an empty data directory", "--headless --data-dir '' --script -", "wait 1\n", "--data-dir needs a directory"},
      {"a data directory that cannot be made", "--headless --data-dir /proc/no/such --script -", "wait 1\n",
       "cannot create data directory /proc/no/such: No such file or directory"},
  };
  for (auto& c : cases) {
    Outcome r = run(c.args, c.stdinText);
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.out.substr(0, 300);
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << "\n" << r.out.substr(0, 300);
    // The message is one short line (a usage text follows bad arguments).
    if (c.args.find("data-dir ''") == std::string::npos) {
      // One newline in all means no usage text and no second message.
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.what << "\n" << r.out.substr(0, 300);
      EXPECT_LT(r.out.size(), 300u) << c.what;
    }
    // The escape byte must come out as visible characters, or the message could steer the
    // terminal.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << c.what;
  }
  Outcome dirIn = testsupport::run(std::string("'") + MURKVALE_BIN + "' --headless --script - < " +
                                   fs::temp_directory_path().string());
  EXPECT_EQ(dirIn.status, 2);
  EXPECT_EQ(dirIn.out, "-:0: cannot be read: Is a directory\n");
  // A script file over the limit is refused before it is read.
  std::string big = scriptFile("big.txt", "");
  // (16 << 20) + 1 is 16,777,217 bytes, one over the limit, set without the test writing them out.
  fs::resize_file(big, (16u << 20) + 1);
  Outcome r = run("--headless --script " + big);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find(big + ":0: cannot be read: larger than 16 MB"), std::string::npos) << r.out;
  fs::remove(big);
}

TEST(Cli, OddButValidScriptsRun) {
  // A byte-order mark before the first command.
  Outcome bom = run("--headless --script -", "\xEF\xBB\xBFwait 1\nprint _root._currentframe\n");
  EXPECT_EQ(bom.status, 0) << bom.out;
  EXPECT_EQ(bom.out, "_root._currentframe = 1\n");
  // A rotation that is no angle leaves the old one.
  Outcome rot = run("--headless --script -",
                    "set _root._rotation 30\nset _root._rotation Infinity\nset _root._rotation -Infinity\n"
                    "print _root._rotation\n");
  // Both infinities are accepted as input but dropped on assignment, so 30 is still there.
  EXPECT_EQ(rot.out, "_root._rotation = 30\n");
}

TEST(Cli, FrameNumbersOutOfRangeGoToTheNearestEnd) {
  // Beyond the last frame is the last frame, whatever the number's size.
  Outcome last = run("--headless --script -", "goto 9999\nprint _root._currentframe\n");
  // Stops here on failure, as this output is the yardstick for the loop below. Taking the last
  // frame from the program keeps its number out of the test.
  ASSERT_EQ(last.status, 0) << last.out;
  const std::string lastFrame = last.out;
  // 2147483648 is one above the largest 32-bit int. Converting such a double straight to int is
  // undefined in C++, so the clamp has to come first.
  for (const char* cmd : {"goto 1e300", "goto inf", "goto Infinity", "goto 2147483648", "goto 99999999999999999999",
                          "call _root gotoAndStop 1e300", "call _root gotoAndPlay 1e300"}) {
    // Starting at frame 3 tells a clamped jump from an ignored one, which would still print 3.
    Outcome r = run("--headless --script -", std::string("goto 3\n") + cmd + "\nprint _root._currentframe\n");
    EXPECT_EQ(r.status, 0) << cmd << "\n" << r.out;
    EXPECT_EQ(r.out, lastFrame) << cmd;
  }
  for (const char* cmd : {"goto -1e300", "goto -inf", "goto -2147483649", "call _root gotoAndStop -1e300"}) {
    Outcome r = run("--headless --script -", std::string("goto 3\n") + cmd + "\nprint _root._currentframe\n");
    EXPECT_EQ(r.out, "_root._currentframe = 1\n") << cmd;
  }
}

TEST(Cli, HugeTransformsDrawNothingAndNeverOverflow) {
  std::string shot =
      (fs::temp_directory_path() / ("murkvale-cli-huge-" + std::to_string(::getpid()) + ".png")).string();
  for (const char* set : {"set _root._xscale 1e20", "set _root._yscale -1e300", "set _root._x 1e300",
                          "set _root._xscale Infinity", "set _root._y -Infinity"}) {
    // The wait runs two frames with the transform in force, and the screenshot then makes the
    // renderer handle it.
    Outcome r = run("--headless --script -", std::string("goto 3\n") + set + "\nwait 2\nscreenshot " + shot + "\n");
    EXPECT_EQ(r.status, 0) << set << "\n" << r.out;
    EXPECT_TRUE(fs::exists(shot)) << set;
    // Removed each time, or the next round would find this picture and pass without writing its
    // own.
    fs::remove(shot);
  }
}

TEST(Cli, FailedOutputIsReported) {
  Outcome shot = run("--headless --script -", "screenshot /no/such/dir/x.png\n");
  EXPECT_EQ(shot.status, 1) << shot.out;
  EXPECT_NE(shot.out.find("-:1: screenshot /no/such/dir/x.png failed: /no/such/dir/x.png: No such file or directory"),
            std::string::npos)
      << shot.out;
  // Writes to /dev/full fail for lack of space. Only standard output goes there, so the message
  // has to arrive on the error stream.
  Outcome full = testsupport::run(std::string("(echo 'print _root._currentframe' | '") + MURKVALE_BIN +
                                  "' --headless --script - >/dev/full)");
  EXPECT_EQ(full.status, 2) << full.out;
  EXPECT_NE(full.out.find("murkvale: cannot write the script's output: No space left on device"), std::string::npos)
      << full.out;
}

TEST(Cli, TraceBeforeTheFirstWaitIncludesTheFirstFrame) {
  // The print runs while the trace is still off, yet the events of frame 1 must follow it and not
  // be lost.
  Outcome r = run("--headless --script -", "print _root._currentframe\ntrace on\nwait 1\n");
  EXPECT_EQ(r.status, 0) << r.out;
  // The intro's own entry and host commands, after what was printed before
  // the trace was on.
  EXPECT_EQ(r.out.rfind("_root._currentframe = 1\n@0 frame 1\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("@0 fscommand fullscreen true\n"), std::string::npos) << r.out;
  // Turned on and off again before the wait: the first frame, nothing more.
  Outcome brief = run("--headless --script -", "trace on\ntrace off\nwait 3\n");
  EXPECT_EQ(brief.out.rfind("@0 frame 1\n", 0), 0u) << brief.out;
  // The @0 line appears although the trace is off again when the wait runs; the frames waited for
  // add nothing.
  EXPECT_EQ(brief.out.find("@1"), std::string::npos) << brief.out;
  // On after the first wait, the first frame's events are long past.
  Outcome later = run("--headless --script -", "wait 1\ntrace on\nwait 1\n");
  EXPECT_EQ(later.out.find("@0 frame 1"), std::string::npos) << later.out;
}

}  // namespace
