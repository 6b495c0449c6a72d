// The script grammar at its edges: what the format documents is read, and
// what it does not allow (signs, hexadecimal, infinities where a finite
// number belongs, paths that are not from _root, waits that never end) is a
// one-line error naming the line.
#include <gtest/gtest.h>

#include <string>

#include "app/automation.h"

namespace {

// Runs each line of a table through app::parseScript as the second line of a small script. It
// checks either that the script is read with no message, or that it gives no commands and an error
// naming the line. Nothing is played, so a case shows only what parsing accepts: `_root.circle`
// needs no game behind it. The cases share no state.
TEST(ScriptGrammar, OnlyWhatTheFormatAllowsIsRead) {
  // Limits are tried on both sides: 2592000 is read and 2592001 refused. The 9223372036854775807
  // row still fits a signed 64-bit integer and must get the limit's message. `Infinity` is a value
  // for `set` but no coordinate for `mousemove`, and the spelling `inf` is refused in both places.
  struct Case {
    const char* line;
    const char* error;  // nullptr: read
  } cases[] = {
      {"wait 0", nullptr},
      {"wait 2592000", nullptr},
      {"wait 2592001", "wait is at most 2592000 frames (a day)"},
      {"wait 1000000000", "wait is at most 2592000 frames (a day)"},
      {"wait 9223372036854775807", "wait is at most 2592000 frames (a day)"},
      {"wait +1", "wait needs a frame count"},
      {"wait -1", "wait needs a frame count"},
      {"wait 1e3", "wait needs a frame count"},
      {"seed 4294967295", nullptr},
      {"seed +5", "seed needs a number"},
      {"seed 0x10", "seed needs a number"},
      {"key +32", "key needs a key"},
      {"key 32", nullptr},
      {"stage +2", "stage needs a stage number"},
      {"mousemove 10 20", nullptr},
      {"mousemove -3.25 1e+2", nullptr},
      {"click 275.5 2.5e-07", nullptr},
      {"mousemove inf 0", "mousemove needs X Y"},
      {"mousemove Infinity 0", "mousemove needs X Y"},
      {"mousemove NaN 0", "mousemove needs X Y"},
      {"mousemove 0x10 0", "mousemove needs X Y"},
      {"mousemove +1 0", "mousemove needs X Y"},
      {"click .5 1.", "click needs X Y"},
      {"mousemove 1e999 0", "mousemove needs X Y"},
      {"set _root.x _root", nullptr},
      {"set _root.x _root.circle", nullptr},
      {"set _root.x _rootx", "bad value _rootx"},
      {"set _root.x _root.", "bad value _root."},
      {"set _root.x 0x10", "bad value 0x10"},
      {"set _root.x +5", "bad value +5"},
      {"set _root.x Infinity", nullptr},
      {"set _root.x -Infinity", nullptr},
      {"expect _root.x == NaN", nullptr},
      {"expect _root.x == 1e+21", nullptr},
      {"expect _root.x == inf", "bad value inf"},
      {"set x 1", "bad path x"},
      {"set _rootx 1", "bad path _rootx"},
      {"print _root..x", "bad path _root..x"},
      {"print _ROOT.Circle", nullptr},
      {"bounds root.circle", "bad path root.circle"},
      {"expect circle == 1", "bad path circle"},
      {"call _root.akh gotoAndStop 2", nullptr},
      {"call akh play", "bad path akh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string err;
    auto cmds = app::parseScript(std::string("# a comment\n") + c.line + "\n", "s.txt", err);
    if (!c.error) {
      EXPECT_TRUE(cmds.has_value()) << err;
      EXPECT_EQ(err, "");
    } else {
      EXPECT_FALSE(cmds.has_value());
      // rfind from position 0 can match only at the very start, so this compares a prefix and lets
      // more text follow the expected words.
      EXPECT_EQ(err.rfind(std::string("s.txt:2: ") + c.error, 0), 0u) << err;
    }
  }
}

}  // namespace
