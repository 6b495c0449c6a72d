// The definition format (assets/sound/README.md): line based, top-level lines
// at column 0, block bodies indented. Every error names the file and line.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "runtime/files.h"
#include "runtime/synth/def.h"

namespace synth {
namespace {

// Generous bounds so a typing slip cannot ask for hours of audio or
// millions of voices.
constexpr double kMaxLength = 600;
constexpr size_t kMaxNotes = 200000;
// The main file is depth 0, so a chain of four nested includes is accepted and a fifth is refused.
constexpr int kMaxIncludeDepth = 4;
// 1 << 20 is 1048576 bytes. The limit is passed for the main file and for an include separately,
// not for their sum.
constexpr size_t kMaxFileBytes = 1 << 20;

// One instrument's row in a pattern. Counted tokens are expanded before they are stored, so tokens
// holds exactly one entry per step and the index of a token is its step number.
struct PatLine {
  int line = 0;
  std::string instrument;
  std::vector<std::string> tokens;
};
// steps is the common token count of the lines and stays 0 until the first line is added; finish
// refuses to play a pattern that still has 0.
struct Pattern {
  std::string name;
  std::vector<PatLine> lines;
  int steps = 0;
};
struct SongItem {
  int line = 0;
  std::string pattern;
  int transpose = 0;
  int repeat = 1;
};
// An 'at' line kept with its instrument and pitch as text. finish resolves them once the whole
// text is read, so the instrument may be defined further down.
struct AtNote {
  int line = 0;
  double time = 0, held = 0, velocity = 0.8;
  std::string instrument, pitch;
};

// Accepts s only if strtod consumes it to the end, so "12x" fails, and isfinite turns away "inf",
// "nan" and an overflow such as "1e999". v may be overwritten even when the result is false.
bool number(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v);
}

// Splits at runs of whitespace and yields no empty tokens, which is why callers may read t[i][0]
// or back() without a check.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// "C4", "F#2", "Bb3" -> MIDI number.
bool pitchOf(const std::string& s, int& midi) {
  // Semitones above C in the same octave, indexed by letter from A. A and B come out as 9 and 11
  // because octave numbers change at C, not at A.
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return false;
  int semis = base[s[0] - 'A'];
  size_t i = 1;
  if (s[i] == '#')
    ++semis, ++i;
  else if (s[i] == 'b')
    --semis, ++i;
  if (i >= s.size()) return false;
  bool neg = s[i] == '-';
  if (neg) ++i;
  // The octave is a single digit and must be the last character, so "C10" and "C4x" both fail
  // here.
  if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return false;
  int octave = (s[i] - '0') * (neg ? -1 : 1);
  // C4 gives (4 + 1) * 12 + 0 = 60 and Bb3 gives (3 + 1) * 12 + 10 = 58. The lowest octave is -1,
  // where C is 0. The range check below then rejects Cb-1 (-1) and G#9 (128).
  midi = (octave + 1) * 12 + semis;
  return midi >= 0 && midi <= 127;
}

// "A3+C4+E4" -> pitches.
bool chordOf(const std::string& s, std::vector<int>& out) {
  // On failure out keeps the pitches read so far, so callers must use it only after a true result.
  // A trailing or doubled '+' leaves an empty piece, which pitchOf rejects.
  out.clear();
  size_t from = 0;
  while (true) {
    size_t plus = s.find('+', from);
    int m;
    if (!pitchOf(s.substr(from, plus == std::string::npos ? std::string::npos : plus - from), m)) return false;
    out.push_back(m);
    if (plus == std::string::npos) return true;
    from = plus + 1;
  }
}

// Tells which kind of block an indented line belongs to.
enum Block { None = 0, InInstrument = 1, InPattern = 2 };

// Works in two passes. parseText fills in settings and instruments directly and collects patterns,
// song lines and 'at' lines; finish then resolves names and turns those into timed notes. The
// first error stops the parse, and def_ may be partly filled by then. The object starts from empty
// tables and does not clear them, so use a new one per definition.
class Parser {
 public:
  Parser(Def& def, const std::string& dir, std::string& err) : def_(def), dir_(dir), err_(err) {}

  bool run(const std::string& text, const std::string& name) {
    if (!parseText(text, name, false, 0)) return false;
    return finish(name);
  }

 private:
  // References to the caller's objects, which must outlive the parser.
  Def& def_;
  const std::string& dir_;
  std::string& err_;
  std::vector<Pattern> patterns_;
  std::vector<std::vector<SongItem>> tracks_;  // each song line is a track from the start
  std::vector<AtNote> ats_;
  // Maps a name to a position in def_.instruments. A position stays valid when that vector grows,
  // where a pointer would not.
  std::map<std::string, int> instrumentIndex_;
  std::map<std::string, int> instrumentLine_;
  // Names of the includes being read right now, from the outermost to the innermost. A name leaves
  // the set when its file is done, so this catches cycles and not a second include further on.
  std::set<std::string> includeChain_;
  double tempo_ = 0;
  bool fit_ = false;
  // Steps per beat. finish reads it after the whole text, so the last 'steps' line sets the timing
  // of the entire song wherever it stands.
  int steps_ = 4;
  int lengthLine_ = 0, tempoLine_ = 0;
  // Record that the three required settings were given, since a value in Info cannot show whether
  // it came from the text.
  bool haveRate_ = false, haveChannels_ = false, haveLength_ = false;
  std::string file_;  // the file being read, for messages
  int line_ = 0;

  // Returns false so that a caller can write 'return fail(...)'. It uses the current reading
  // position, so it fits only while parseText runs; finish has to call failAt.
  bool fail(const std::string& what) { return failAt(file_, line_, what); }
  bool failAt(const std::string& file, int line, const std::string& what) {
    err_ = file + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  // Counts the values after the keyword, so t must not be empty. Run it before value(), which
  // reads t[i] without checking that it exists.
  bool arity(const std::vector<std::string>& t, size_t lo, size_t hi) {
    if (t.size() - 1 < lo || t.size() - 1 > hi) {
      if (lo == hi) return fail("'" + t[0] + "' takes " + std::to_string(lo) + " value" + (lo == 1 ? "" : "s"));
      return fail("'" + t[0] + "' takes " + std::to_string(lo) + " to " + std::to_string(hi) + " values");
    }
    return true;
  }
  // Stores the number before checking its range, so a rejected value may already sit in the target
  // field. That is harmless as long as callers pass the false on and the parse ends.
  bool value(const std::vector<std::string>& t, size_t i, double lo, double hi, double& v) {
    if (!number(t[i], v)) return fail("'" + t[i] + "' is not a number");
    if (v < lo || v > hi) {
      std::ostringstream s;
      s << "'" << t[0] << "' value " << t[i] << " is outside " << lo << ".." << hi;
      return fail(s.str());
    }
    return true;
  }

  // Reads one file, the main text or an include, and calls itself through include(). The block
  // state is local, so a block opened in one file cannot continue in another.
  bool parseText(const std::string& text, const std::string& name, bool isInclude, int depth) {
    std::string savedFile = file_;
    int savedLine = line_;
    file_ = name;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    int block = None;
    while (std::getline(in, raw)) {
      line_ = ++lineNo;
      // '#' opens a comment at the start of a line or after a blank, so a
      // sharp inside a pitch (F#2) is not one.
      for (size_t i = 0; i < raw.size(); ++i)
        if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
          raw.erase(i);
          break;
        }
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      auto t = split(raw);
      if (t.empty()) continue;
      // raw cannot be empty here, because split found at least one token in it.
      bool indented = raw[0] == ' ' || raw[0] == '\t';
      if (indented) {
        if (block == InInstrument) {
          // back() is the instrument whose header opened this block. An include line could append
          // others, but it stands at column 0 and so closes the block first.
          if (!instrumentProperty(def_.instruments.back(), t)) return false;
        } else if (block == InPattern) {
          if (!patternLine(patterns_.back(), t)) return false;
        } else {
          return fail("indented line outside an instrument or pattern");
        }
        continue;
      }
      block = None;
      const std::string& k = t[0];
      if (k == "instrument") {
        if (!arity(t, 1, 1)) return false;
        if (instrumentIndex_.count(t[1]))
          return fail("instrument '" + t[1] + "' is defined twice (first at line " +
                      std::to_string(instrumentLine_[t[1]]) + ")");
        Instrument ins;
        ins.name = t[1];
        instrumentIndex_[t[1]] = int(def_.instruments.size());
        instrumentLine_[t[1]] = line_;
        def_.instruments.push_back(ins);
        block = InInstrument;
      } else if (k == "include") {
        if (!arity(t, 1, 1)) return false;
        if (!include(t[1], depth)) return false;
      } else if (isInclude) {
        // This keeps patterns, songs and 'at' lines in the main file, and finish relies on it when
        // it reports their errors under the main file's name.
        return fail("only instruments and includes belong in an included file, not '" + k + "'");
      } else if (!topLevel(t, block)) {
        return false;
      }
    }
    // Back to the including file's position, so later errors there name the right line. The early
    // returns skip this, which does no harm because the message has already been written.
    file_ = savedFile;
    line_ = savedLine;
    return true;
  }

  bool include(const std::string& name, int depth) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name.empty() || name[0] == '.')
      return fail("include '" + name + "' must be a file of this folder");
    if (depth >= kMaxIncludeDepth) return fail("includes nested too deeply");
    if (includeChain_.count(name)) return fail("include '" + name + "' includes itself");
    std::string path = dir_ + "/" + name, text, why;
    if (!rt::readRegularFile(path, kMaxFileBytes, text, why)) return fail("cannot read include '" + name + "': " + why);
    // Inserted before the nested parse so that an include of the same name further down is seen,
    // and erased afterwards whatever the result.
    includeChain_.insert(name);
    bool ok = parseText(text, name, true, depth + 1);
    includeChain_.erase(name);
    return ok;
  }

  bool topLevel(const std::vector<std::string>& t, int& block) {
    const std::string& k = t[0];
    double v;
    if (k == "rate") {
      if (!arity(t, 1, 1) || !value(t, 1, 4000, 96000, v)) return false;
      def_.info.rate = int(v);
      haveRate_ = true;
    } else if (k == "channels") {
      if (!arity(t, 1, 1) || !value(t, 1, 1, 2, v)) return false;
      // The range check above lets 1.5 through; this line refuses fractions. Other whole-number
      // settings, such as rate and steps, drop the fraction in the cast instead.
      if (v != 1 && v != 2) return fail("channels must be 1 or 2");
      def_.info.channels = int(v);
      haveChannels_ = true;
    } else if (k == "length") {
      if (!arity(t, 1, 1) || !value(t, 1, 0.001, kMaxLength, v)) return false;
      def_.info.length = v;
      haveLength_ = true;
      lengthLine_ = line_;
    } else if (k == "loop") {
      if (!arity(t, 0, 0)) return false;
      def_.info.loop = true;
    } else if (k == "gain") {
      if (!arity(t, 1, 1) || !value(t, 1, 0, 16, def_.gain)) return false;
    } else if (k == "seed") {
      // The upper limit is the largest uint32_t, so the cast below cannot overflow.
      if (!arity(t, 1, 1) || !value(t, 1, 0, 4294967295.0, v)) return false;
      def_.seed = uint32_t(v);
    } else if (k == "reverb") {
      // Room and damping are optional and keep the defaults from Def when left out.
      if (!arity(t, 1, 3) || !value(t, 1, 0, 1, def_.reverbMix)) return false;
      if (t.size() > 2 && !value(t, 2, 0, 1, def_.reverbRoom)) return false;
      if (t.size() > 3 && !value(t, 3, 0, 1, def_.reverbDamp)) return false;
    } else if (k == "echo") {
      if (!arity(t, 3, 3) || !value(t, 1, 0.01, 2, def_.echoTime) || !value(t, 2, 0, 0.95, def_.echoFeedback) ||
          !value(t, 3, 0, 1, def_.echoMix))
        return false;
    } else if (k == "external") {
      if (!arity(t, 1, 1)) return false;
      if (t[1].find('/') != std::string::npos || t[1][0] == '.') return fail("external must be a plain file name");
      def_.info.external = t[1];
    } else if (k == "tempo") {
      if (!arity(t, 1, 1)) return false;
      // Kept so that finish can point at this line if 'tempo fit' turns out to have no song. When
      // both a number and 'fit' are given, fit decides the step length, in either order.
      tempoLine_ = line_;
      if (t[1] == "fit")
        fit_ = true;
      else if (!value(t, 1, 10, 400, tempo_))
        return false;
    } else if (k == "steps") {
      if (!arity(t, 1, 1) || !value(t, 1, 1, 16, v)) return false;
      steps_ = int(v);
    } else if (k == "pattern") {
      if (!arity(t, 1, 1)) return false;
      for (auto& p : patterns_)
        if (p.name == t[1]) return fail("pattern '" + t[1] + "' is defined twice");
      patterns_.push_back(Pattern{t[1], {}, 0});
      block = InPattern;
    } else if (k == "song") {
      if (!arity(t, 1, 10000)) return false;
      // The track must exist before songItem runs, which appends to tracks_.back(). arity demands
      // at least one item, so a track that parsed is not empty and finish may read its first
      // element.
      tracks_.emplace_back();
      for (size_t i = 1; i < t.size(); ++i)
        if (!songItem(t[i])) return false;
    } else if (k == "at") {
      if (!arity(t, 4, 5)) return false;
      AtNote a;
      a.line = line_;
      if (!value(t, 1, 0, kMaxLength, a.time)) return false;
      a.instrument = t[2];
      a.pitch = t[3];
      if (!value(t, 4, 0, kMaxLength, a.held)) return false;
      if (t.size() > 5 && !value(t, 5, 0, 4, a.velocity)) return false;
      ats_.push_back(a);
    } else {
      return fail("unknown keyword '" + k + "'");
    }
    return true;
  }

  // Reads a pattern name followed by suffixes. "verse+2*3" gives pattern "verse", transpose 2 and
  // repeat 3: '+' ends the name, and each number runs up to the next operator.
  bool songItem(const std::string& s) {
    SongItem item;
    item.line = line_;
    size_t end = s.find_first_of("+-*");
    item.pattern = s.substr(0, end);
    if (item.pattern.empty()) return fail("song item '" + s + "' has no pattern name");
    while (end != std::string::npos) {
      char op = s[end];
      size_t next = s.find_first_of("+-*", end + 1);
      std::string num = s.substr(end + 1, next == std::string::npos ? std::string::npos : next - end - 1);
      double v;
      // num cannot carry a sign, since '+' and '-' are themselves separators, so v is not
      // negative. "verse++2" leaves an empty number and fails here.
      if (!number(num, v) || v != std::floor(v)) return fail("song item '" + s + "' has a bad number");
      if (op == '*') {
        if (v < 1 || v > 256) return fail("song item '" + s + "' repeats 1 to 256 times");
        item.repeat = int(v);
      } else {
        if (v > 48) return fail("song item '" + s + "' transposes by at most 48");
        item.transpose = int(op == '+' ? v : -v);
      }
      end = next;
    }
    tracks_.back().push_back(item);
    return true;
  }

  bool patternLine(Pattern& p, const std::vector<std::string>& t) {
    // "bass : ..." or "bass: ..."
    size_t first = 0;
    std::string instrument;
    if (t.size() >= 2 && t[1] == ":")
      instrument = t[0], first = 2;
    else if (t[0].size() > 1 && t[0].back() == ':')
      instrument = t[0].substr(0, t[0].size() - 1), first = 1;
    else
      return fail("a pattern line reads 'INSTRUMENT : steps'");
    PatLine pl;
    pl.line = line_;
    pl.instrument = instrument;
    for (size_t i = first; i < t.size(); ++i) {
      const std::string& tok = t[i];
      if (tok == "|") continue;
      // "-3" holds three more steps, ".4" rests four.
      if (tok.size() > 1 && (tok[0] == '-' || tok[0] == '.')) {
        double n;
        // The count is checked before the cast to size_t, which also bounds how much one short
        // token can add to memory.
        if (!number(tok.substr(1), n) || n < 1 || n > 1024 || n != std::floor(n))
          return fail("'" + tok + "' should be " + tok[0] + " followed by a count of steps");
        pl.tokens.insert(pl.tokens.end(), size_t(n), std::string(1, tok[0]));
      } else {
        pl.tokens.push_back(tok);
      }
    }
    if (pl.tokens.empty()) return fail("a pattern line has no steps");
    // Every line of a pattern spans the same steps: a miscounted line would
    // drift against the others.
    if (!p.lines.empty() && int(pl.tokens.size()) != p.steps)
      return fail("this line has " + std::to_string(pl.tokens.size()) + " steps, the pattern's first line " +
                  std::to_string(p.steps));
    p.steps = int(pl.tokens.size());
    p.lines.push_back(pl);
    return true;
  }

  // Sets one field of the instrument. In the one-line cases, && makes arity run before value, so a
  // missing value is reported rather than read.
  bool instrumentProperty(Instrument& ins, const std::vector<std::string>& t) {
    const std::string& k = t[0];
    double v;
    if (k == "wave") {
      if (!arity(t, 1, 1)) return false;
      // Never destroyed: the sound worker may still parse while the
      // program exits, and must not find the table gone.
      static const auto& waves = *new const std::map<std::string, Wave>{{"sine", Wave::Sine},
                                                                        {"triangle", Wave::Triangle},
                                                                        {"square", Wave::Square},
                                                                        {"saw", Wave::Saw},
                                                                        {"noise", Wave::Noise}};
      auto it = waves.find(t[1]);
      if (it == waves.end()) return fail("unknown wave '" + t[1] + "' (sine, triangle, square, saw, noise)");
      ins.wave = it->second;
    } else if (k == "duty") {
      return arity(t, 1, 1) && value(t, 1, 0.01, 0.99, ins.duty);
    } else if (k == "attack") {
      return arity(t, 1, 1) && value(t, 1, 0, 30, ins.attack);
    } else if (k == "decay") {
      return arity(t, 1, 1) && value(t, 1, 0, 30, ins.decay);
    } else if (k == "sustain") {
      return arity(t, 1, 1) && value(t, 1, 0, 1, ins.sustain);
    } else if (k == "release") {
      return arity(t, 1, 1) && value(t, 1, 0, 30, ins.release);
    } else if (k == "gain") {
      return arity(t, 1, 1) && value(t, 1, 0, 8, ins.gain);
    } else if (k == "pan") {
      return arity(t, 1, 1) && value(t, 1, -1, 1, ins.pan);
    } else if (k == "glide") {
      if (!arity(t, 1, 2) || !value(t, 1, -96, 96, ins.glideSemis)) return false;
      // The lower bound of 0.001 keeps a given time apart from the default of -1, which the
      // renderer replaces with the note's held time.
      if (t.size() > 2 && !value(t, 2, 0.001, 30, ins.glideTime)) return false;
    } else if (k == "vibrato") {
      if (!arity(t, 2, 3) || !value(t, 1, 0, 40, ins.vibRate) || !value(t, 2, 0, 12, ins.vibDepth)) return false;
      if (t.size() > 3 && !value(t, 3, 0, 30, ins.vibDelay)) return false;
    } else if (k == "tremolo") {
      return arity(t, 2, 2) && value(t, 1, 0, 80, ins.tremRate) && value(t, 2, 0, 1, ins.tremDepth);
    } else if (k == "unison") {
      // The count is at least 1, because the renderer divides by its square root.
      if (!arity(t, 2, 2) || !value(t, 1, 1, 8, v) || !value(t, 2, 0, 100, ins.unisonCents)) return false;
      ins.unison = int(v);
    } else if (k == "sub") {
      return arity(t, 1, 1) && value(t, 1, 0, 2, ins.sub);
    } else if (k == "fm") {
      if (!arity(t, 2, 3) || !value(t, 1, 0.01, 32, ins.fmRatio) || !value(t, 2, 0, 20, ins.fmIndex)) return false;
      if (t.size() > 3 && !value(t, 3, 0, 30, ins.fmDecay)) return false;
    } else if (k == "lowpass" || k == "highpass" || k == "bandpass") {
      if (!arity(t, 1, 2) || !value(t, 1, 20, 20000, ins.cutoff)) return false;
      // The three filter keywords share one filter and one cutoff, so a later line replaces the
      // type and cutoff of an earlier one.
      ins.filter = k == "lowpass" ? FilterType::Low : k == "highpass" ? FilterType::High : FilterType::Band;
      if (t.size() > 2 && !value(t, 2, 0, 0.95, ins.resonance)) return false;
    } else if (k == "sweep") {
      // The sweep runs from this frequency to the cutoff and is rendered only when a filter is
      // set. The renderer takes logarithms of both ends, so they must stay above zero.
      return arity(t, 2, 2) && value(t, 1, 20, 20000, ins.sweepFrom) && value(t, 2, 0.001, 30, ins.sweepTime);
    } else if (k == "noiserate") {
      return arity(t, 1, 1) && value(t, 1, 0, 96000, ins.noiseRate);
    } else if (k == "drive") {
      return arity(t, 1, 1) && value(t, 1, 0, 20, ins.drive);
    } else if (k == "note") {
      if (!arity(t, 1, 1)) return false;
      if (!pitchOf(t[1], ins.note)) return fail("'" + t[1] + "' is not a pitch (like C4, F#2, Bb3)");
    } else {
      return fail("unknown instrument property '" + k + "'");
    }
    return true;
  }

  bool instrumentOf(const std::string& name, const std::string& file, int line, int& index) {
    auto it = instrumentIndex_.find(name);
    if (it == instrumentIndex_.end()) return failAt(file, line, "unknown instrument '" + name + "'");
    index = it->second;
    return true;
  }

  // Both 'at' lines and patterns add their notes here, so the limit covers their total.
  bool addNote(const Note& n, const std::string& file, int line) {
    if (def_.notes.size() >= kMaxNotes) return failAt(file, line, "too many notes");
    def_.notes.push_back(n);
    return true;
  }

  // Runs after the text is read, when file_ and line_ are back at their initial values, hence
  // failAt with stored lines. Notes go in as 'at' lines first, then the song, and are not sorted
  // by time. The renderer mixes a note's index into its random seed, so changing this order
  // changes the sound of noise and unison voices.
  bool finish(const std::string& name) {
    if (!haveRate_) return failAt(name, 1, "no 'rate' given");
    if (!haveChannels_) return failAt(name, 1, "no 'channels' given");
    if (!haveLength_) return failAt(name, 1, "no 'length' given");
    for (auto& a : ats_) {
      Note n;
      n.start = a.time;
      n.held = a.held;
      n.velocity = a.velocity;
      if (!instrumentOf(a.instrument, name, a.line, n.instrument)) return false;
      if (a.pitch == "x")
        n.pitches = {def_.instruments[n.instrument].note};
      else if (!chordOf(a.pitch, n.pitches))
        return failAt(name, a.line, "'" + a.pitch + "' is not a pitch");
      if (!addNote(n, name, a.line)) return false;
    }
    if (!tracks_.empty()) {
      int firstLine = tracks_[0][0].line;
      if (!fit_ && tempo_ <= 0) return failAt(name, firstLine, "a song needs a 'tempo' (beats per minute or fit)");
      struct Placed {
        // Points into patterns_, which must not grow while placed is in use.
        const Pattern* pattern;
        int transpose;
        long long at;
      };
      std::vector<Placed> placed;
      long long longest = 0;
      for (auto& track : tracks_) {
        long long at = 0;
        for (auto& item : track) {
          const Pattern* p = nullptr;
          for (auto& q : patterns_)
            if (q.name == item.pattern) p = &q;
          if (!p) return failAt(name, item.line, "unknown pattern '" + item.pattern + "'");
          // Refusing empty patterns also ensures that longest is at least 1, so the division for
          // 'fit' below cannot be by zero.
          if (p->steps == 0) return failAt(name, item.line, "pattern '" + item.pattern + "' is empty");
          for (int r = 0; r < item.repeat; ++r) {
            // Positions count in steps from the start of the song. A 16-step pattern repeated 3
            // times from 0 is placed at 0, 16 and 32 and leaves at on 48.
            placed.push_back({p, item.transpose, at});
            at += p->steps;
          }
          if (at > 1000000) return failAt(name, item.line, "the song is too long");
        }
        // Tracks run side by side; one that ends early is nearly always a
        // miscounted song line.
        if (&track != &tracks_.front() && at != longest)
          return failAt(
              name, track.front().line,
              "this song line spans " + std::to_string(at) + " steps, the first one " + std::to_string(longest));
        longest = std::max(longest, at);
      }
      // Seconds per step. At 120 beats per minute with 4 steps per beat it is 60 / (120 * 4) =
      // 0.125; with 'fit', a length of 8 seconds over 64 steps gives the same.
      double step = fit_ ? def_.info.length / double(longest) : 60.0 / (tempo_ * steps_);
      for (auto& pl : placed)
        for (auto& line : pl.pattern->lines)
          if (!patternNotes(line, pl.at, step, pl.transpose, name)) return false;
    } else if (!patterns_.empty()) {
      return failAt(name, lengthLine_, "patterns are defined but no 'song' plays them");
    } else if (tempoLine_ && fit_) {
      return failAt(name, tempoLine_, "'tempo fit' needs a song");
    }
    if (def_.notes.empty()) return failAt(name, lengthLine_, "the sound has no notes");
    return true;
  }

  // Turns one placed row into notes, keeping at most one note open. With a step of 0.125 from
  // position 0, "C4 - - . E4" gives C4 at 0 held 0.375 and E4 at 0.5 held 0.125.
  bool patternNotes(const PatLine& pl, long long at, double step, int transpose, const std::string& name) {
    int ins = 0;
    if (!instrumentOf(pl.instrument, name, pl.line, ins)) return false;
    Note cur;
    bool open = false;
    auto close = [&]() -> bool {
      if (!open) return true;
      open = false;
      return addNote(cur, name, pl.line);
    };
    for (size_t s = 0; s < pl.tokens.size(); ++s) {
      const std::string& tok = pl.tokens[s];
      // Multiplied out from the song's start rather than summed step by step, so rounding errors
      // do not build up over a long song.
      double t = double(at + static_cast<long long>(s)) * step;
      if (tok == ".") {
        if (!close()) return false;
      } else if (tok == "-") {
        // open is local to this call, so a hold cannot reach back into the previous pattern or
        // repeat; a row that starts with '-' fails here.
        if (!open) return failAt(name, pl.line, "'-' at step " + std::to_string(s + 1) + " holds no note");
        cur.held += step;
      } else {
        if (!close()) return false;
        // A fresh Note brings the velocity back to 0.8, so an accent does not carry over to the
        // next note.
        cur = Note{};
        cur.start = t;
        cur.held = step;
        cur.instrument = ins;
        if (tok == "x" || tok == "X" || tok == "o") {
          // These hits play the instrument's own note, and the song item's transposition does not
          // touch them.
          cur.pitches = {def_.instruments[ins].note};
          cur.velocity = tok == "X" ? 1.0 : tok == "o" ? 0.45 : 0.8;
        } else {
          std::string p = tok;
          // The mark applies to the whole chord: "C4+E4!" plays both pitches at velocity 1.0. A
          // lone "!" leaves an empty string, which chordOf rejects.
          if (p.back() == '!')
            cur.velocity = 1.0, p.pop_back();
          else if (p.back() == '~')
            cur.velocity = 0.45, p.pop_back();
          if (!chordOf(p, cur.pitches))
            return failAt(name, pl.line, "'" + tok + "' at step " + std::to_string(s + 1) + " is not a pitch");
          // Transposing can leave the MIDI range, so the pitch stops at its edge: G9 is 127 and
          // stays 127 under +2.
          for (int& m : cur.pitches) m = std::clamp(m + transpose, 0, 127);
        }
        open = true;
      }
    }
    // A note still sounding on the last step has nothing after it to close it.
    return close();
  }
};

}  // namespace

bool parse(const std::string& text, const std::string& name, const std::string& dir, Def& def, std::string& err) {
  // Clears what the caller passed in, so nothing carries over from an earlier parse. After a
  // failure def may hold part of a definition and should not be rendered.
  def = Def{};
  Parser p(def, dir, err);
  return p.run(text, name);
}

bool parseFile(const std::string& path, const std::string& dir, Def& def, std::string& err) {
  std::string text, why;
  // If the read fails, def is left as it was, because parse is what resets it.
  if (!rt::readRegularFile(path, kMaxFileBytes, text, why)) {
    err = path + ": cannot be read: " + why;
    return false;
  }
  // The path doubles as the name in messages, while includes are looked up in dir, which need not
  // be the folder of path.
  return parse(text, path, dir, def, err);
}

}  // namespace synth
