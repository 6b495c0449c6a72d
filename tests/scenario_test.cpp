// Runs every script under tests/scenarios/ through the real program,
// headless. A script passes when the program exits 0 (every `expect` held)
// and its output holds, in order, every line its header announces with
// `# want: LINE`. `# exit: N` expects another exit status instead.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> scenarios() {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(MURKVALE_SCENARIOS))
    if (e.path().extension() == ".txt") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, Passes) {
  fs::path script = fs::path(MURKVALE_SCENARIOS) / (GetParam() + ".txt");
  std::ifstream f(script);
  std::vector<std::string> want;
  int wantStatus = 0;
  for (std::string line; std::getline(f, line);) {
    if (line.rfind("# want: ", 0) == 0) want.push_back(line.substr(8));
    if (line.rfind("# exit: ", 0) == 0) wantStatus = std::stoi(line.substr(8));
  }
  fs::path data = fs::temp_directory_path() / ("murkvale-scn-" + GetParam() + "-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  testsupport::Outcome r = testsupport::runGame(data.string(), script.string());
  fs::remove_all(data);
  EXPECT_EQ(r.status, wantStatus) << r.out;
  // Debug builds report a path that names nothing where its clip should be.
  EXPECT_EQ(r.out.find("names nothing on frame"), std::string::npos) << r.out;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  size_t at = 0;
  for (auto& w : want) {
    while (at < lines.size() && lines[at] != w) ++at;
    EXPECT_LT(at, lines.size()) << "missing (in order): " << w << "\n--- output ---\n" << r.out;
    if (at < lines.size()) ++at;
  }
}

INSTANTIATE_TEST_SUITE_P(All, Scenario, ::testing::ValuesIn(scenarios()), [](const auto& info) {
  std::string n = info.param;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

}  // namespace
