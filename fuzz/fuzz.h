// The entry point each fuzz target defines: libFuzzer calls it with
// generated inputs, the replay driver with the files of its corpus.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
