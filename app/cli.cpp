/*
 * Command-line words become LaunchOptions in two passes: CLI11 splits and stores them, then
 * hand-written checks cover the seed's range, unknown words and options that exclude each other.
 * An empty result tells the caller to go on, and a number is the exit status. Help and version go
 * to out, errors to err with the usage text. Options are filled in as parsing goes, so o may be
 * partly set when a status is returned.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <map>
#include <string>

namespace app {

namespace {

const char* kDescription =
    "Murkvale: a platform shooter in a night-time swamp. Walk and jump with the arrow keys, fire upward\n"
    "with the space bar, wreck the carriers and shoot the frogs they free.";

const char* kFooter =
    "Keys:\n"
    "  arrows walk and jump (and steer the ship), space fires, Q steps the picture quality;\n"
    "  P pauses, M mutes, F11 or Alt+Enter toggles full screen, F12 saves a screenshot.\n"
    "  Gamepad: D-pad or left stick walks, A jumps, B or X fires, right stick moves the pointer,\n"
    "  Start clicks, Back pauses.\n"
    "Files:\n"
    "  ~/.config/murkvale/settings.toml   window, picture, sound and key settings ($XDG_CONFIG_HOME)\n"
    "  ~/.local/share/murkvale            the save records ($XDG_DATA_HOME)\n"
    "  ~/Pictures                         screenshots taken with F12 ($XDG_PICTURES_DIR)\n"
    "Exit status:\n"
    "  0 the game ended or the script ran with every expect holding; 1 an expect failed, or no\n"
    "  display to open a window on; 2 bad arguments, or a script that cannot be read or parsed.\n"
    "Scripts: see the automation format in the game's documentation.";

// What each option's value is, for the message when it is missing.
const std::map<std::string, std::string> kNeeds = {
    {"--script", "a file"}, {"--record", "a file"}, {"--data-dir", "a directory"},
    {"--config", "a file"}, {"--seed", "a number"},
};

const char* kUsage =
    "usage: murkvale [--headless] [--script FILE] [--record FILE] [--seed N] [--data-dir DIR]\n"
    "                [--config FILE] [--reduced-flashing]\n"
    "       murkvale --help | --version\n";

// Puts kUsage in place of the generated usage, so --help and the error messages show the same
// text.
class Formatter : public CLI::Formatter {
 public:
  Formatter() { column_width(24); }
  std::string make_usage(const CLI::App*, std::string) const override { return kUsage; }
};

}  // namespace

std::optional<int> parseCommandLine(int argc, const char* const* argv, LaunchOptions& o, std::ostream& out,
                                    std::ostream& err) {
  CLI::App cli{kDescription, "murkvale"};
  cli.formatter(std::make_shared<Formatter>());
  cli.footer(kFooter);
  // Lets unknown words collect in remaining() instead of throwing, so that the check after parsing
  // can name the first of them.
  cli.allow_extras();
  // A repeated option means its last value, as it always has.
  cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  cli.set_help_flag("-h,--help", "show this help and exit");
  bool version = false;
  // Kept as text so that the range and the odd forms can be checked below with a message of their
  // own.
  std::string seed;
  cli.add_flag("--version", version, "show the version and exit");
  cli.add_flag("--headless", o.headless, "no window and no sound; runs the script as fast as possible");
  cli.add_option("--script", o.scriptFile, "drive the game from FILE ('-' for standard input)")->type_name("FILE");
  cli.add_option("--record", o.recordFile, "play in a window and write every input to FILE as a script")
      ->type_name("FILE");
  cli.add_option("--seed", seed, "seed of the game's random numbers (0 to 4294967295)")->type_name("N");
  cli.add_option("--data-dir", o.dataDir, "where the save records live")->type_name("DIR");
  cli.add_option("--config", o.configFile, "the settings file to read and write instead of the usual one")
      ->type_name("FILE");
  cli.add_flag("--reduced-flashing", o.reducedFlashing, "soften the full-stage flashes, whatever the settings say");

  auto bad = [&](const std::string& why) {
    err << "murkvale: " << why << "\n" << kUsage;
    return 2;
  };
  try {
    // CallForHelp and ArgumentMismatch both derive from ParseError, so their handlers have to
    // stand before the general one.
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << cli.help();
    return 0;
  } catch (const CLI::ArgumentMismatch& e) {
    std::string what = e.what();
    // The option's name is the part of the message before the first colon. For --seed the result
    // is "--seed needs a number"; a name that is not in kNeeds gets the library's message whole.
    std::string name = what.substr(0, what.find(':'));
    auto it = kNeeds.find(name);
    return bad(it != kNeeds.end() ? name + " needs " + it->second : what);
  } catch (const CLI::ParseError& e) {
    return bad(e.what());
  }
  // This comes before the version test, so --version with an unknown word is an error.
  if (!cli.remaining().empty()) return bad("unknown argument " + cli.remaining().front());
  if (version) {
    out << "murkvale " << MURKVALE_VERSION << "\n";
    return 0;
  }
  if (cli.count("--seed")) {
    char* end = nullptr;
    unsigned long long n = std::strtoull(seed.c_str(), &end, 10);
    // strtoull accepts a sign, so a leading one is refused, and *end catches trailing characters
    // as in 12x. A number too large even for 64 bits comes back as the largest value, which the
    // limit refuses too.
    if (seed.empty() || *end || seed[0] == '-' || seed[0] == '+' || n > 0xffffffffULL)
      return bad("--seed needs a number from 0 to 4294967295");
    o.seed = uint32_t(n);
  }
  // An empty directory would quietly mean the usual one.
  if (cli.count("--data-dir") && o.dataDir.empty()) return bad("--data-dir needs a directory");
  // These checks look at the stored values, not at whether an option was given, so an empty
  // --script counts as no script.
  if (o.headless && o.scriptFile.empty()) return bad("--headless needs --script FILE");
  if (o.headless && !o.recordFile.empty()) return bad("--record needs a window, not --headless");
  if (!o.scriptFile.empty() && !o.recordFile.empty()) return bad("--script and --record cannot be combined");
  return std::nullopt;
}

}  // namespace app
