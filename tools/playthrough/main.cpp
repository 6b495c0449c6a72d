// playthrough: plays the whole game by keys and clicks alone, reading what
// the game shows, and writes what it pressed as an automation script that
// `murkvale --headless --script FILE` replays to the same end.
//
//   playthrough [--seed N] [--out FILE] [--verbose]
//
// The game is built and stepped exactly as a headless run builds it; the
// script is replayed in the same process before it is written, and the
// tool fails unless the replay enters the same frames at the same counts
// and every final `expect` holds.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "app/automation.h"
#include "app/launch.h"
#include "game/timeline.h"
#include "tools/playthrough/flight.h"
#include "tools/playthrough/foot.h"
#include "tools/playthrough/pilot.h"

namespace {

using game::isInterlude;
using game::kCredits;
using game::kFlight;
using game::kGameOver;
using game::kStory;
using game::kTitle;
constexpr int kFinal = game::kStage7;

// Steps until the main timeline shows `frame`, at most `limit` frames.
bool waitFor(play::Pilot& p, int frame, long limit) {
  for (long i = 0; i < limit && p.screen() != frame; ++i) p.step();
  return p.screen() == frame;
}

struct Run {
  play::Pilot& p;
  bool verbose;
  std::string stoppedAt;   // why the run ended before the credits
  play::Pilot::Mark kept;  // where the script ends when a stage fails

  void say(const std::string& what) {
    if (verbose) std::cerr << "@" << p.frames() << " " << what << "\n";
  }

  // A button pressed on the frame that shows it.
  bool press(const std::string& button, int before, int after, long limit) {
    if (!waitFor(p, before, limit)) return false;
    p.step(2);  // the screen's first frames settle its buttons
    if (!p.clickOn(button)) return false;
    return waitFor(p, after, limit);
  }

  bool play() {
    // The intro runs by itself; the story is skipped; PLAY opens stage 1.
    if (!press("skip", kStory, kTitle, 1000)) return stop("the story's SKIP");
    if (!press("play", kTitle, game::kStage1, 400)) return stop("the title's PLAY");
    for (int stage = 1; stage <= 6; ++stage) {
      const play::FootStage& st = play::footStage(stage);
      say("stage " + std::to_string(stage));
      kept = p.mark();
      if (!play::playFoot(p, st, 6000, verbose) || p.screen() == kGameOver)
        return stop("stage " + std::to_string(stage));
      if (stage == 6) break;
      int next = p.screen();
      if (!isInterlude(next)) return stop("stage " + std::to_string(stage) + "'s exit");
      if (!press("go", next, next + 1, 200)) return stop("interlude " + std::to_string(stage));
    }
    if (!waitFor(p, kFlight, 400)) return stop("the rocket");
    say("the flight");
    kept = p.mark();
    if (!play::playFlight(p, 5000, verbose, kept) || p.screen() != game::kInterlude6) return stop("the flight");
    if (!press("go", game::kInterlude6, kFinal, 200)) return stop("interlude 6");
    say("stage 7");
    kept = p.mark();
    if (!play::playFoot(p, play::footStage(7), 8000, verbose) || p.screen() != kCredits) return stop("the final stage");
    // The credits' own first frames.
    p.step(2);
    return true;
  }

  bool stop(const std::string& where) {
    stoppedAt = where;
    say("stopped at " + where);
    return false;
  }
};

// The whole script: what was pressed, then what the end must show. A run
// that failed on the way ends where the failing stage began.
std::string finalScript(play::Pilot& p, uint32_t seed, const Run& run) {
  play::Pilot::Mark end = run.stoppedAt.empty() ? p.mark() : run.kept;
  std::ostringstream s;
  s << "# The whole game played by keys and clicks alone, written by tools/playthrough.\n";
  s << "# Regenerate: build/playthrough --out tests/scenarios/whole_game.txt\n";
  if (!run.stoppedAt.empty()) s << "# The player stops at " << run.stoppedAt << ".\n";
  p.entered.resize(end.entered);
  for (auto& [at, frame] : p.entered) s << "# want: @" << at << " frame " << frame << "\n";
  s << "trace on\n";
  s << "seed " << seed << "\n";
  s << end.script;
  s << "expect _root._currentframe == " << end.screen << "\n";
  s << "expect _root.sv == " << app::formatValue(end.score) << "\n";
  return s.str();
}

// Replays the script as `murkvale --headless --script` does and checks that
// it passes and enters the same frames at the same counts.
bool replays(const rt::Library& lib, const app::Layout& layout, const std::string& text, const play::Pilot& p) {
  std::string err;
  auto cmds = app::parseScript(text, "whole_game", err);
  if (!cmds) {
    std::cerr << "playthrough: the written script does not parse: " << err << "\n";
    return false;
  }
  app::LaunchOptions o;
  o.headless = true;
  o.script = std::move(*cmds);
  std::ostringstream out, errs;
  int status = app::runHeadless(lib, std::move(o), layout, out, errs);
  std::string got = out.str();
  size_t at = 0;
  for (auto& [frame, screen] : p.entered) {
    std::string want = "@" + std::to_string(frame) + " frame " + std::to_string(screen) + "\n";
    at = got.find(want, at);
    if (at == std::string::npos) {
      std::cerr << "playthrough: the replay misses " << want;
      return false;
    }
  }
  if (status != 0) std::cerr << "playthrough: the replay ends with status " << status << "\n" << got << errs.str();
  return status == 0;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t seed = 1;
  std::string outFile;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--seed" && i + 1 < argc)
      seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--out" && i + 1 < argc)
      outFile = argv[++i];
    else if (a == "--verbose")
      verbose = true;
    else {
      std::cerr << "usage: playthrough [--seed N] [--out FILE] [--verbose]\n";
      return 2;
    }
  }
  const app::Layout layout = app::findLayout(app::programDir(argv[0]));
  rt::Library lib;
  if (auto why = app::buildGame(lib, layout); !why.empty()) {
    std::cerr << "playthrough: " << why << "\n";
    return 1;
  }
  rt::PlayerOptions po = app::headlessPlayer(seed, "", layout);
  play::Pilot* pilot = nullptr;
  po.trace = [&](const std::string& line) {
    if (pilot && line.rfind("frame ", 0) == 0) pilot->noteEntered(std::stoi(line.substr(6)));
  };
  rt::Player player(lib, po);
  play::Pilot p(player);
  pilot = &p;
  player.start();
  Run run{p, verbose, {}};
  run.play();
  p.hold({});
  p.step();
  std::string text = finalScript(p, seed, run);
  if (!replays(lib, layout, text, p)) return 1;
  if (outFile.empty()) {
    std::cout << text;
  } else {
    std::ofstream f(outFile, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f) {
      std::cerr << "playthrough: cannot write " << outFile << "\n";
      return 1;
    }
  }
  std::cerr << "playthrough: " << p.frames() << " frames, reached frame " << p.screen()
            << (run.stoppedAt.empty() ? "" : ", stopped at " + run.stoppedAt) << "\n";
  return run.stoppedAt.empty() ? 0 : 3;
}
