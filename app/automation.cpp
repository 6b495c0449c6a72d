/*
 * Turns script text into a list of commands, plays that list against a player, and writes live
 * input back out in the same language. parseScript checks the whole text before anything runs, so
 * ScriptRunner works from commands whose shape is already known. The runner keeps its place in pc_
 * and hands control back at each wait above zero; its caller steps that many frames and then calls
 * again. Recorder goes the other way: it counts finished frames and writes them as a wait line
 * ahead of the next input. Both remember the first failure of their output stream.
 */
#include "app/automation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "game/names.h"
#include "game/timeline.h"
#include "runtime/keycodes.h"

namespace app {

namespace {

// A quote opens a text only at the start of a word: a"b c" gives the two words a"b and c". A
// backslash inside the text is copied together with the character after it, so an escaped quote
// does not end the word; readValue undoes the escapes later. A text with no closing quote runs to
// the end of the line.
std::vector<std::string> words(const std::string& line) {
  // Words split on blanks; a double-quoted text stays one word, quotes kept.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size()) break;
    std::string w;
    if (line[i] == '"') {
      w += line[i++];
      while (i < line.size()) {
        if (line[i] == '\\' && i + 1 < line.size()) {
          w += line[i];
          w += line[i + 1];
          i += 2;
          continue;
        }
        w += line[i];
        if (line[i++] == '"') break;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
    }
    out.push_back(w);
  }
  return out;
}

// Cuts the line at the first # outside a quoted text, so "#1" keeps its #. It runs before words,
// and a backslash inside a text skips the next character, or an escaped quote would flip inText
// too early.
std::string stripComment(const std::string& line) {
  bool inText = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && inText) {
      ++i;
      continue;
    }
    if (line[i] == '"') inText = !inText;
    if (line[i] == '#' && !inText) return line.substr(0, i);
  }
  return line;
}

// Tests the half-open range from..to. An empty range is false, and decimal relies on that to
// refuse "1.", ".5" and "1e".
bool digits(const std::string& s, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// A count, a code or a seed: digits alone, no sign.
bool readInt(const std::string& s, long long& v) {
  if (!digits(s, 0, s.size())) return false;
  char* end = nullptr;
  // strtoll reports overflow through errno and leaves it alone on success, so an old ERANGE must
  // be cleared first.
  errno = 0;
  v = std::strtoll(s.c_str(), &end, 10);
  // A number too large for the type is an error, not its largest value.
  return end && *end == 0 && errno != ERANGE;
}

// A number as print writes one: -?D(.D)?(e[+-]?D)?, D being digits. No
// sign of plus, no hexadecimal, no infinity.
bool decimal(const std::string& s) {
  // Traced on -1.5e+3: i is 1, the dot is at 2 and the e at 4, so the digits checked are [1,2) and
  // [3,4); after the sign the exponent is [6,7).
  size_t i = s.rfind('-', 0) == 0 ? 1 : 0;
  size_t e = s.find_first_of("eE", i);
  const size_t mantissaEnd = e == std::string::npos ? s.size() : e;
  const size_t dot = s.find('.', i);
  // A dot behind the e is not part of the mantissa. In 1e2.5 the mantissa 1 passes here and the
  // exponent 2.5 fails at the last check.
  if (dot != std::string::npos && dot < mantissaEnd) {
    if (!digits(s, i, dot) || !digits(s, dot + 1, mantissaEnd)) return false;
  } else if (!digits(s, i, mantissaEnd)) {
    return false;
  }
  if (e == std::string::npos) return true;
  ++e;
  if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
  return digits(s, e, s.size());
}

// "_root", or "_root." and names, none empty; "_root" in any case, as names
// match without regard to case.
bool clipPath(const std::string& s) {
  // Checks the shape alone, not whether such a clip exists. _rootx fails at the sixth character,
  // and the loop refuses _root.a. and _root.a..b because a dot there has no name after it.
  if (s.size() < 5 || rt::foldCase(s.substr(0, 5)) != "_root") return false;
  if (s.size() == 5) return true;
  if (s[5] != '.') return false;
  for (size_t i = 5; i < s.size(); ++i)
    if (s[i] == '.' && (i + 1 == s.size() || s[i + 1] == '.')) return false;
  return true;
}

// A frame number as the timeline takes it; out of range, the nearest end.
int frameNumber(double n) { return rt::toInt(n); }

// What an error line may show of a word the user wrote: control bytes
// escaped and a long word cut, so one line stays one readable line.
std::string shown(const std::string& w) {
  // Counts bytes of the word, not of the result: an escaped byte takes four characters, so the
  // output can be longer than 40.
  constexpr size_t kMax = 40;
  std::string r;
  for (size_t i = 0; i < w.size() && i < kMax; ++i) {
    unsigned char c = static_cast<unsigned char>(w[i]);
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      r += buf;
    } else {
      r += char(c);
    }
  }
  if (w.size() > kMax) r += "...";
  return r;
}

// A coordinate: a finite number as print writes it.
bool readNum(const std::string& s, double& v) {
  if (!decimal(s)) return false;
  v = rt::parseNumber(s);
  // A number can have the right shape and still be too large for a double, as 1e999 is, so the
  // shape test is not enough.
  return std::isfinite(v);
}

// A written VALUE: number, "text", true, false, undefined, or a clip path.
bool readValue(const std::string& s, rt::Value& v, rt::Player* p) {
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    std::string t;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
      // Here \n becomes a newline and \t a tab, and another escaped character stands for itself.
      // The bound keeps an escape from taking the closing quote as its character.
      if (s[i] == '\\' && i + 2 < s.size()) {
        char n = s[++i];
        t += n == 'n' ? '\n' : n == 't' ? '\t' : n;
      } else {
        t += s[i];
      }
    }
    v = rt::Value(t);
    return true;
  }
  if (s == "true") return v = rt::Value(true), true;
  if (s == "false") return v = rt::Value(false), true;
  if (s == "undefined") return v = rt::Value(), true;
  // Numbers as print writes them, the values no number has among them.
  if (decimal(s) || s == "NaN" || s == "Infinity" || s == "-Infinity") return v = rt::Value(rt::parseNumber(s)), true;
  if (!clipPath(s)) return false;
  // parseScript passes no player: the path is then checked for shape and v is left as it was. With
  // a player the path is looked up as a clip at that moment, and one that finds nothing gives
  // undefined.
  if (p) {
    rt::Ref r = p->root().find(s);
    v = r ? rt::Value(r.ptr()) : rt::Value();
  }
  return true;
}

// Escapes quotes, backslashes and newlines in the way readValue undoes them, so a printed text can
// be pasted into a script as a VALUE. A tab goes out as it is, since words keeps blanks inside
// quotes.
std::string quote(const std::string& t) {
  std::string r = "\"";
  for (char c : t) {
    if (c == '"' || c == '\\') r += '\\';
    if (c == '\n') {
      r += "\\n";
      continue;
    }
    r += c;
  }
  return r + "\"";
}

// Resolves PATH from the main timeline as the game reads a value: the last
// segment is a variable if one has that name, else a property or a child
// clip (a variable and a clip may share a name; reading gives the variable).
rt::Value readPath(rt::Player& p, const std::string& path) {
  rt::Ref root = p.root();
  // The bare root has no last segment to look up, so it is answered here, with the same disregard
  // for case as clipPath.
  if (rt::foldCase(path) == "_root") return rt::Value(root.ptr());
  return root.getPath(path);
}

bool compare(const rt::Value& a, const std::string& op, const rt::Value& b) {
  using K = rt::Value::Kind;
  // Equality picks its rule by kind, and the order matters: undefined equals only undefined, two
  // texts must match exactly, and a clip on either side goes to rt::equals. Other pairs compare as
  // numbers within 1e-6, with NaN equal to NaN so that a script can expect it.
  if (op == "==" || op == "!=") {
    bool eq;
    if (a.isUndefined() || b.isUndefined())
      eq = a.isUndefined() && b.isUndefined();
    else if (a.kind() == K::Text && b.kind() == K::Text)
      eq = a.text() == b.text();
    else if (a.kind() == K::Clip || b.kind() == K::Clip)
      eq = rt::equals(a, b);
    else {
      double x = a.num(), y = b.num();
      eq = (std::isnan(x) && std::isnan(y)) || std::fabs(x - y) <= 1e-6;
    }
    return op == "==" ? eq : !eq;
  }
  // Order is by number whatever the kinds are. <= and >= allow the same 1e-6 as ==, while < and >
  // are exact; a NaN on either side makes all four false.
  double x = a.num(), y = b.num();
  if (op == "<") return x < y;
  if (op == "<=") return x <= y + 1e-6;
  if (op == ">") return x > y;
  if (op == ">=") return x + 1e-6 >= y;
  return false;
}

}  // namespace

// Tries names first, then a single letter or digit, then a code. A letter gives its capital's
// code, so a and A are both 65, and a lone digit means the key with that digit: 5 gives 53. Codes
// run from 1 to 255, which leaves -1 free to mean failure.
int parseKey(const std::string& w) {
  static const std::pair<const char*, int> names[] = {
      {"space", rt::key::kSpace},         {"left", rt::key::kLeft},   {"up", rt::key::kUp},
      {"right", rt::key::kRight},         {"down", rt::key::kDown},   {"enter", rt::key::kEnter},
      {"escape", rt::key::kEscape},       {"shift", rt::key::kShift}, {"control", rt::key::kControl},
      {"backspace", rt::key::kBackspace}, {"tab", rt::key::kTab}};
  std::string l = rt::foldCase(w);
  for (auto& [n, c] : names)
    if (l == n) return c;
  if (w.size() == 1 && std::isalpha(static_cast<unsigned char>(w[0]))) return std::toupper(w[0]);
  if (w.size() == 1 && std::isdigit(static_cast<unsigned char>(w[0]))) return w[0];
  long long v;
  if (readInt(w, v) && v > 0 && v < 256) return int(v);
  return -1;
}

// Numbers, texts, booleans and undefined come out in the form readValue reads. An object has no
// written form there, so [object] is for reading by eye.
std::string formatValue(const rt::Value& v) {
  switch (v.kind()) {
    case rt::Value::Kind::Undefined: return "undefined";
    case rt::Value::Kind::Number: return rt::formatNumber(v.num());
    case rt::Value::Kind::Text: return quote(v.text());
    case rt::Value::Kind::Bool: return v.truthy() ? "true" : "false";
    case rt::Value::Kind::Clip: {
      // A clip value may have no clip behind it by now; it then prints as undefined instead of a
      // path.
      auto c = v.clip();
      return c ? c->path() : "undefined";
    }
    case rt::Value::Kind::Object: return "[object]";
  }
  return "undefined";
}

// Stops at the first bad line and returns no commands, so a script with a mistake near its end
// does not run halfway. exec depends on the checks made here and does not repeat them.
std::optional<std::vector<Command>> parseScript(const std::string& text, const std::string& file, std::string& err) {
  std::vector<Command> out;
  // Room for one command a line from the start: a long script then never
  // holds its list twice while the vector grows.
  size_t lines = 0;
  // Counts lines that are not empty. Comment lines are counted too, which wastes a little room,
  // while "stage N released" adds three commands, so the vector may still have to grow.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\n' && (i == 0 || text[i - 1] == '\n')) ++lines;
  out.reserve(lines);
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  bool waited = false;
  // Captures lineNo by reference, so the message names the line being read when the check fails.
  auto fail = [&](const std::string& why) {
    err = file + ":" + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // getline cuts at the newline alone, so a file with CRLF line ends would leave a carriage
    // return on each line.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Editors may start a UTF-8 file with a byte-order mark.
    if (lineNo == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
    if (raw.find('\0') != std::string::npos) return fail("a NUL byte in the line");
    auto w = words(stripComment(raw));
    if (w.empty()) continue;
    Command c;
    c.line = lineNo;
    const std::string& op = w[0];
    // The count includes the command word: need(2) is the command and one argument.
    auto need = [&](size_t n) { return w.size() == n; };
    using Op = Command::Op;
    if (op == "seed") {
      if (!need(2) || !readInt(w[1], c.n) || c.n < 0 || c.n > 0xffffffffLL) return fail("seed needs a number");
      // ScriptRunner::seed stops looking at the first wait, so a later seed would be ignored
      // without a word. "wait 0" and "stage N released" count as waits here as well.
      if (waited) return fail("seed must come before the first wait");
      c.op = Op::Seed;
    } else if (op == "wait") {
      if (!need(2) || !readInt(w[1], c.n)) return fail("wait needs a frame count");
      if (c.n > kMaxWait) return fail("wait is at most " + std::to_string(kMaxWait) + " frames (a day)");
      c.op = Op::Wait;
      waited = true;
    } else if (op == "keydown" || op == "keyup" || op == "key") {
      if (!need(2) || (c.n = parseKey(w[1])) < 0) return fail(op + " needs a key");
      c.op = op == "keydown" ? Op::KeyDown : op == "keyup" ? Op::KeyUp : Op::Key;
    } else if (op == "mousemove" || op == "click") {
      if (!need(3) || !readNum(w[1], c.x) || !readNum(w[2], c.y)) return fail(op + " needs X Y");
      c.op = op == "click" ? Op::Click : Op::MouseMove;
    } else if (op == "mousedown" || op == "mouseup") {
      if (!need(1)) return fail(op + " takes no arguments");
      c.op = op == "mousedown" ? Op::MouseDown : Op::MouseUp;
    } else if (op == "print" || op == "bounds") {
      if (!need(2)) return fail(op + " needs a path");
      if (!clipPath(w[1])) return fail("bad path " + shown(w[1]));
      c.op = op == "print" ? Op::Print : Op::Bounds;
      c.path = w[1];
    } else if (op == "expect") {
      if (!need(4)) return fail("expect needs PATH OP VALUE");
      if (!clipPath(w[1])) return fail("bad path " + shown(w[1]));
      static const char* ops[] = {"==", "!=", "<", "<=", ">", ">="};
      bool ok = false;
      for (auto* o : ops) ok |= w[2] == o;
      if (!ok) return fail("unknown comparison " + shown(w[2]));
      // The value read here is thrown away; the call only checks its form. The text is kept
      // instead, because a clip path in it can be resolved only against the running player, which
      // exec does.
      rt::Value v;
      if (!readValue(w[3], v, nullptr)) return fail("bad value " + shown(w[3]));
      c.op = Op::Expect;
      c.path = w[1];
      c.cmp = w[2];
      c.valueText = w[3];
    } else if (op == "set") {
      if (!need(3)) return fail("set needs PATH VALUE");
      if (!clipPath(w[1])) return fail("bad path " + shown(w[1]));
      rt::Value v;
      if (!readValue(w[2], v, nullptr)) return fail("bad value " + shown(w[2]));
      c.op = Op::Set;
      c.path = w[1];
      c.valueText = w[2];
    } else if (op == "call") {
      if (w.size() < 3) return fail("call needs PATH METHOD");
      if (!clipPath(w[1])) return fail("bad path " + shown(w[1]));
      static const char* methods[] = {"play", "stop", "gotoAndStop", "gotoAndPlay", "nextFrame", "prevFrame"};
      bool ok = false;
      for (auto* m : methods) ok |= w[2] == m;
      if (!ok) return fail("unknown method " + shown(w[2]));
      // The two goto methods must have exactly four words. That is what lets exec read args[1] for
      // them without a check.
      bool wantsArg = w[2].rfind("goto", 0) == 0;
      if (wantsArg != (w.size() == 4)) return fail(w[2] + (wantsArg ? " needs a frame" : " takes no argument"));
      c.op = Op::Call;
      c.path = w[1];
      c.args.assign(w.begin() + 2, w.end());
    } else if (op == "goto") {
      if (!need(2)) return fail("goto needs a frame");
      c.op = Op::Goto;
      c.path = w[1];
    } else if (op == "stage") {
      // "stage N" enters stage N's frame; "stage N released" also runs one
      // frame cycle and lets the hero go, as the hold's frame 2 does.
      long long n = 0;
      bool released = need(3) && w[2] == "released";
      if (!(need(2) || released) || !readInt(w[1], n) || n < 1 || n > 7)
        return fail("stage needs a stage number from 1 to 7, optionally followed by released");
      c.op = Op::Goto;
      // The stage becomes a plain goto with its frame number as text, and exec turns that back
      // into a number.
      c.path = std::to_string(game::footStageFrame(int(n)));
      // One line becomes three commands with the same line number: the goto, a wait of one frame,
      // and gotoAndStop 2 on the hold clip. The wait lets one frame cycle run before that call.
      // The third command reuses c and is added by the push at the end of the loop.
      if (released) {
        out.push_back(c);
        Command wait = c;
        wait.op = Op::Wait;
        wait.n = 1;
        waited = true;
        out.push_back(wait);
        c.op = Op::Call;
        c.path = game::rootPath(game::inst::kHold);
        c.args = {"gotoAndStop", "2"};
      }
    } else if (op == "screenshot") {
      if (!need(2)) return fail("screenshot needs a file");
      c.op = Op::Screenshot;
      c.path = w[1];
    } else if (op == "trace") {
      if (!need(2) || (w[1] != "on" && w[1] != "off")) return fail("trace needs on or off");
      c.op = w[1] == "on" ? Op::TraceOn : Op::TraceOff;
    } else {
      return fail("unknown command " + shown(op));
    }
    out.push_back(std::move(c));
  }
  if (in.bad()) return fail("cannot be read");
  return out;
}

// Keeps references to both streams, so they must outlive the runner. Nothing runs until
// runUntilWait is called.
ScriptRunner::ScriptRunner(std::vector<Command> cmds, std::string file, std::ostream& out, std::ostream& err)
    : cmds_(std::move(cmds)), file_(std::move(file)), out_(out), err_(err) {}

// When several seeds stand before the first wait, the last one wins. The cast loses nothing, as
// parseScript refuses seeds above 32 bits.
std::optional<uint32_t> ScriptRunner::seed() const {
  std::optional<uint32_t> s;
  for (auto& c : cmds_) {
    if (c.op == Command::Op::Wait) break;
    if (c.op == Command::Op::Seed) s = uint32_t(c.n);
  }
  return s;
}

// The caller must step the returned number of frames before calling again. pc_ moves past the wait
// first, so done() can already be true while the frames of a last wait are still due. A "wait 0"
// is passed over, so a return of 0 means only the end of the script.
long long ScriptRunner::runUntilWait(rt::Player& p) {
  while (pc_ < cmds_.size()) {
    const Command& c = cmds_[pc_++];
    if (c.op == Command::Op::Wait) {
      if (c.n > 0) {
        waited_ = true;
        early_.clear();
        return c.n;
      }
      continue;
    }
    exec(c, p);
  }
  // The end of the script closes the time for held trace lines just as a wait does, so they are
  // dropped here too.
  waited_ = true;
  early_.clear();
  return 0;
}

// A line has three fates: written at once while tracing is on, held if it belongs to frame 0 and
// no wait has passed, and dropped otherwise.
void ScriptRunner::trace(uint64_t frame, const std::string& line) {
  if (trace_)
    out_ << "@" << frame << " " << line << "\n";
  else if (!waited_ && frame == 0)
    early_.push_back(line);
}

void ScriptRunner::exec(const Command& c, rt::Player& p) {
  using Op = Command::Op;
  rt::Ref root = p.root();
  switch (c.op) {
    // Neither acts here: the seed is read through seed() before the player is built, and
    // runUntilWait deals with waits itself.
    case Op::Seed:
    case Op::Wait: break;
    case Op::KeyDown: p.keyDown(int(c.n)); break;
    case Op::KeyUp: p.keyUp(int(c.n)); break;
    // Press and release follow each other with no frame between them. To hold a key over frames, a
    // script uses keydown, wait and keyup.
    case Op::Key:
      p.keyDown(int(c.n));
      p.keyUp(int(c.n));
      break;
    case Op::MouseMove: p.mouseMove(c.x, c.y); break;
    case Op::MouseDown: p.mouseDown(); break;
    case Op::MouseUp: p.mouseUp(); break;
    case Op::Click:
      // The pointer moves first, so that the press and the release happen at X Y and not where the
      // last command left it.
      p.mouseMove(c.x, c.y);
      p.mouseDown();
      p.mouseUp();
      break;
    case Op::Print: out_ << c.path << " = " << formatValue(readPath(p, c.path)) << "\n"; break;
    case Op::Expect: {
      rt::Value want;
      // The result needs no check, since the same text passed readValue in parseScript. This time
      // the player is given, so a path is resolved as the game stands now.
      readValue(c.valueText, want, &p);
      rt::Value got = readPath(p, c.path);
      if (!compare(got, c.cmp, want)) {
        // A failed check goes to the script's output and the run goes on, so one run can report
        // several. failed_ is never reset and decides the exit status later.
        out_ << "FAIL line " << c.line << ": " << c.path << " = " << formatValue(got) << "\n";
        failed_ = true;
      }
      break;
    }
    case Op::Set: {
      rt::Value v;
      readValue(c.valueText, v, &p);
      root.setPath(c.path, v);
      break;
    }
    case Op::Call: {
      rt::Ref target = root.find(c.path);
      const std::string& m = c.args[0];
      if (m == "play")
        target.play();
      else if (m == "stop")
        target.stop();
      else if (m == "nextFrame")
        target.nextFrame();
      else if (m == "prevFrame")
        target.prevFrame();
      else {
        // A word that reads as a number is a frame number; any other is passed on as text. So 12
        // goes to frame 12, and intro is handed over by name.
        double n = rt::parseNumber(c.args[1]);
        bool play = m == "gotoAndPlay";
        if (!std::isnan(n))
          play ? target.gotoAndPlay(frameNumber(n)) : target.gotoAndStop(frameNumber(n));
        else
          play ? target.gotoAndPlay(c.args[1]) : target.gotoAndStop(c.args[1]);
      }
      break;
    }
    case Op::Goto: {
      double n = rt::parseNumber(c.path);
      if (!std::isnan(n))
        root.gotoAndStop(frameNumber(n));
      else
        root.gotoAndStop(c.path);
      break;
    }
    case Op::Bounds: {
      rt::Ref target = root.find(c.path);
      // Measured in the main timeline's coordinates and written as xmin, xmax, ymin, ymax, in that
      // order.
      rt::Rect r = target.bounds(root);
      out_ << c.path << " bounds = ";
      if (r.empty)
        out_ << "empty\n";
      else
        out_ << rt::formatNumber(r.xmin) << " " << rt::formatNumber(r.xmax) << " " << rt::formatNumber(r.ymin) << " "
             << rt::formatNumber(r.ymax) << "\n";
      break;
    }
    case Op::Screenshot: {
      // This reason stands when no screenshot function is set. The test for one must come first,
      // as calling an empty std::function throws.
      std::string why = "no renderer in this build";
      if (!screenshot || !screenshot(p, c.path, why)) {
        err_ << file_ << ":" << c.line << ": screenshot " << c.path << " failed: " << why << "\n";
        failed_ = true;
      }
      break;
    }
    case Op::TraceOn:
      trace_ = true;
      // Held lines are from frame 0 by the rule in trace, so the frame number can be written as a
      // constant.
      for (auto& line : early_) out_ << "@0 " << line << "\n";
      early_.clear();
      break;
    case Op::TraceOff: trace_ = false; break;
  }
  // Flushes after each command, so a failed write is noticed near its cause, while errno still
  // tells why.
  outputError();
}

// Keeps the first error and does not look again after that. errno is cleared so that an old code
// is not reported, and EIO stands in when the stream fails without setting one.
int ScriptRunner::outputError() {
  if (outError_ == 0) {
    errno = 0;
    out_.flush();
    if (!out_) outError_ = errno ? errno : EIO;
  }
  return outError_;
}

// --- recording -----------------------------------------------------------------------

Recorder::Recorder(std::ostream& out, uint32_t seed, std::string file, std::ostream* err)
    : out_(out), file_(std::move(file)), err_(err) {
  // The seed line comes first, ahead of any wait, as parseScript demands. Syncing at once brings
  // out a file that cannot be written before the game has gone on.
  out_ << "# recorded by murkvale --record\nseed " << seed << "\n";
  sync();
}

// Turns the frames counted since the last line into one wait: three calls of frameDone and then a
// key give "wait 3" and the key line. With no frames pending it writes nothing, so inputs of the
// same frame stay together.
void Recorder::flushWait() {
  if (pending_ > 0) out_ << "wait " << pending_ << "\n";
  pending_ = 0;
}

void Recorder::sync() {
  sinceSync_ = 0;
  // After the first failure nothing more is tried, so the message appears once however long the
  // run lasts.
  if (failed_) return;
  errno = 0;
  out_.flush();
  if (out_) return;
  failed_ = true;
  if (err_)
    *err_ << "murkvale: cannot write " << file_ << (errno ? std::string(": ") + std::strerror(errno) : "")
          << "; the rest of this run is not recorded\n";
}

void Recorder::frameDone() {
  ++pending_;
  // An idle stretch is written as several waits of at most kFps frames each. On replay they add up
  // to the same number of frames.
  if (++sinceSync_ >= rt::Player::kFps) {
    flushWait();
    sync();
  }
}

void Recorder::key(bool down, int code) {
  // The wait must be written before the event, or the event would replay too early by the frames
  // still pending. The other input methods keep the same order.
  flushWait();
  out_ << (down ? "keydown " : "keyup ") << code << "\n";
}

void Recorder::mouseMove(double x, double y) {
  flushWait();
  out_ << "mousemove " << rt::formatNumber(x) << " " << rt::formatNumber(y) << "\n";
}

void Recorder::mouseButton(bool down) {
  flushWait();
  out_ << (down ? "mousedown" : "mouseup") << "\n";
}

void Recorder::goTo(const std::string& frame) {
  flushWait();
  out_ << "goto " << frame << "\n";
}

// Frames after the last input are still only counted, so without this call the recording would end
// too soon.
void Recorder::finish() {
  flushWait();
  sync();
}

// On failure text may hold part of the file, so a caller must not use it then. The 0 in the
// message stands where parse errors have their line number.
bool readScriptFile(const std::string& file, std::string& text, std::string& err) {
  auto fail = [&](const std::string& why) {
    err = file + ":0: cannot be read: " + why;
    return false;
  };
  int fd = file == "-" ? 0 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  // Closes the file on each way out of the function. Standard input is descriptor 0 and is left
  // open.
  struct Closer {
    int fd;
    ~Closer() {
      if (fd > 0) ::close(fd);
    }
  } closer{fd};
  struct stat st;
  // A directory can be opened for reading, so it is refused here with its own reason.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return fail(std::strerror(EISDIR));
  const std::string limit = "larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
  // A regular file that is too large is refused before any of it is read. The loop below counts as
  // well, which covers a file that grows meanwhile.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) > kMaxScriptBytes) return fail(limit);
  text.clear();
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal can interrupt the read before any data came; that is no error, and the read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    if (n == 0) break;
    // Devices and pipes have no size to check first: count as it comes.
    if (text.size() + size_t(n) > kMaxScriptBytes) return fail(limit);
    text.append(buf, size_t(n));
  }
  return true;
}

}  // namespace app
