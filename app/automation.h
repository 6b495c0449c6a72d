// The automation script: a plain-text list of input, waits and checks that
// drives the game frame by frame, with or without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/player.h"

namespace app {

// The longest wait a script may ask for: a day of frames. More is an error,
// not a run that never ends.
constexpr long long kMaxWait = 30LL * 60 * 60 * 24;

struct Command {
  enum class Op {
    Seed,
    Wait,
    KeyDown,
    KeyUp,
    Key,
    MouseMove,
    MouseDown,
    MouseUp,
    Click,
    Print,
    Expect,
    Set,
    Call,
    Goto,
    Bounds,
    Screenshot,
    TraceOn,
    TraceOff
  };
  Op op;
  int line = 0;
  long long n = 0;                // seed, wait count, key code
  double x = 0, y = 0;            // pointer
  std::string path;               // PATH, FILE, METHOD's clip, goto frame
  std::string cmp;                // expect operator
  std::string valueText;          // VALUE as written
  std::vector<std::string> args;  // call: METHOD ARG...
};

// The largest script read: far beyond any written or recorded by hand,
// and a bound on the memory its commands take.
constexpr size_t kMaxScriptBytes = 16u << 20;

// Reads a script file ("-" for standard input) whole. On error, returns
// false and sets err to one line that names the file and the reason.
bool readScriptFile(const std::string& file, std::string& text, std::string& err);

// Parses a script. On error, returns nullopt and sets err to one line that
// names the file and line.
std::optional<std::vector<Command>> parseScript(const std::string& text, const std::string& file, std::string& err);

// Key names of the script: space, left, up, right, down, single letters,
// or a code. -1 when not a key.
int parseKey(const std::string& word);

// Formats a value as scripts and traces write it.
std::string formatValue(const rt::Value& v);

class ScriptRunner {
 public:
  ScriptRunner(std::vector<Command> cmds, std::string file, std::ostream& out, std::ostream& err);

  // The seed named before the first wait, if any.
  std::optional<uint32_t> seed() const;
  // Runs commands up to the next wait or the end. Returns the frame count of
  // that wait (0 at the end of the script).
  long long runUntilWait(rt::Player& p);
  bool done() const { return pc_ >= cmds_.size(); }
  bool failed() const { return failed_; }
  bool tracing() const { return trace_; }
  // The system's error code of the first write to out that failed, else 0.
  int outputError();
  // A trace event from the player. Those of the first frame, which the
  // player enters before any command runs, are held for a `trace on` that
  // comes before the first wait.
  void trace(uint64_t frame, const std::string& line);
  // Where screenshots get their drawings.
  std::function<bool(rt::Player&, const std::string&, std::string&)> screenshot;

 private:
  void exec(const Command& c, rt::Player& p);

  std::vector<Command> cmds_;
  std::string file_;
  std::ostream& out_;
  std::ostream& err_;
  size_t pc_ = 0;
  bool failed_ = false;
  bool trace_ = false;
  bool waited_ = false;
  int outError_ = 0;
  std::vector<std::string> early_;
};

// Writes every input of a windowed run, frame by frame, as a script that
// replays the same game.
// What was written reaches the file every second, so a run that is killed
// keeps all but its last second. A write that fails is told once on err,
// naming the file.
class Recorder {
 public:
  Recorder(std::ostream& out, uint32_t seed, std::string file = "", std::ostream* err = nullptr);
  void frameDone();  // one frame cycle completed
  void key(bool down, int code);
  void mouseMove(double x, double y);
  void mouseButton(bool down);
  // The window sent the main timeline to a frame: a `goto` line.
  void goTo(const std::string& frame);
  void finish();
  bool failed() const { return failed_; }

 private:
  void flushWait();
  void sync();
  std::ostream& out_;
  std::string file_;
  std::ostream* err_;
  long long pending_ = 0;
  long long sinceSync_ = 0;
  bool failed_ = false;
};

}  // namespace app
