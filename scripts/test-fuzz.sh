#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, where clang and its fuzzer
# runtime are installed, and runs each over its corpus once: the fuzz build
# keeps compiling, and every input that once crashed is replayed under the
# fuzzer's own sanitisers. No new fuzzing here (see fuzz/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=""
for c in clang++-14 clang++; do
  if command -v "$c" >/dev/null; then
    cxx="$c"
    break
  fi
done
if [ -z "$cxx" ] || [ ! -e "$("$cxx" -print-file-name=libclang_rt.fuzzer-x86_64.a)" ]; then
  echo "no clang with libFuzzer: the fuzz build is skipped"
  exit 0
fi
werror=OFF
[ "${CI:-}" = true ] && werror=ON
CXX="$cxx" cmake -S . -B build-fuzz -DMURKVALE_FUZZ=ON -DMURKVALE_BENCH=OFF -DMURKVALE_WERROR="$werror" >/dev/null
cmake --build build-fuzz -j"${JOBS:-$(nproc)}" --target fuzz_script fuzz_record fuzz_synth
for t in script record synth; do
  # -runs=0: the corpus alone, each input once.
  if ! out="$(build-fuzz/fuzz_$t -runs=0 "fuzz/corpus/$t" 2>&1)"; then
    echo "$out"
    echo "fuzz_$t failed on its corpus"
    exit 1
  fi
  echo "fuzz_$t: ${out##*$'\n'}"
done
echo "fuzz targets built and their corpora pass"
