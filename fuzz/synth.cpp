// The synthesiser's definition parser on any bytes: a definition or one
// error, never a crash. Includes resolve nowhere, so nothing else is read.
#include <string>

#include "fuzz/fuzz.h"
#include "runtime/synth/def.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  synth::Def def;
  std::string err;
  synth::parse(text, "fuzz", "/nonexistent", def, err);
  return 0;
}
