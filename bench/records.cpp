// Reading a save file of many short keys: the time per key should stay flat
// as the key count grows (one sort, no insert into a sorted list per key).
#include <benchmark/benchmark.h>

#include <string>

#include "runtime/records.h"

namespace {

void BM_DecodeManyKeys(benchmark::State& state) {
  rt::RecordStore::Records all;
  rt::VarMap& big = all["big"];
  std::vector<std::pair<std::string, rt::Value>> fields;
  for (long i = 0; i < state.range(0); ++i) fields.emplace_back("k" + std::to_string(i), rt::Value(""));
  big.assign(std::move(fields));
  const std::string text = rt::RecordStore::encode(all);
  for (auto _ : state) {
    rt::RecordStore::Records back;
    benchmark::DoNotOptimize(rt::RecordStore::decode(text, back));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeManyKeys)->Arg(1000)->Arg(10000)->Arg(110000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
