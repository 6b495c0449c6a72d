// The registry of the game's kept oddities against the code and the tests:
// each entry is named at the place in the code that keeps it, every name
// the code gives is an entry, and each entry's pinning test or scenario
// exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "game/quirks.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every name written as quirk::kName in the game's sources, with a file it
// is in.
std::map<std::string, std::string> namedInCode() {
  const fs::path root = fs::path(MURKVALE_TESTS_DIR).parent_path();
  const std::regex mark(R"(quirk::(k[A-Za-z0-9]+))");
  std::map<std::string, std::string> out;
  for (const char* dir : {"game", "player", "enemies", "stages"})
    for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
      if (!e.is_regular_file() || e.path().filename() == "quirks.h") continue;
      const std::string text = slurp(e.path());
      for (std::sregex_iterator m(text.begin(), text.end(), mark), end; m != end; ++m)
        out.emplace((*m)[1], e.path().filename().string());
    }
  return out;
}

TEST(Quirks, EachIsKeptAtItsPlaceAndPinnedByATest) {
  const auto inCode = namedInCode();
  std::set<std::string> registered;
  std::string tests;
  for (const auto& e : fs::directory_iterator(MURKVALE_TESTS_DIR))
    if (e.path().extension() == ".cpp") tests += slurp(e.path());
  for (const game::quirk::Quirk& q : game::quirk::kAll) {
    SCOPED_TRACE(q.name);
    EXPECT_TRUE(registered.insert(q.name).second) << "listed twice";
    EXPECT_TRUE(inCode.count(q.name)) << "no code names it";
    EXPECT_GT(std::string(q.reason).size(), 20u);
    const std::string pin = q.pinnedBy;
    if (pin.rfind("scenarios/", 0) == 0) {
      EXPECT_TRUE(fs::exists(fs::path(MURKVALE_TESTS_DIR) / pin)) << pin;
    } else {
      const auto dot = pin.find('.');
      ASSERT_NE(dot, std::string::npos) << pin;
      const std::string suite = pin.substr(0, dot), name = pin.substr(dot + 1);
      const std::regex test("TEST(_F)?\\(" + suite + ",\\s*" + name + "\\)");
      EXPECT_TRUE(std::regex_search(tests, test)) << "no test " << pin;
    }
  }
  for (const auto& [name, file] : inCode) EXPECT_TRUE(registered.count(name)) << name << " in " << file;
}

}  // namespace
