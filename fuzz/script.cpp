// The automation script parser on any bytes: it answers with commands or
// one error line, and never crashes.
#include <cstdlib>
#include <string>

#include "app/automation.h"
#include "fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string err;
  auto cmds = app::parseScript(text, "fuzz", err);
  // An error is one line naming the file and line.
  if (!cmds && (err.rfind("fuzz:", 0) != 0 || err.find('\n') != std::string::npos)) std::abort();
  return 0;
}
