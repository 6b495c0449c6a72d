#!/usr/bin/env bash
# Builds everything twice (optimised, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds; then the
# sound and window tests once more, built by clang with its lock checks and
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs="$(nproc)"
# CI builds stop at the first warning.
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMURKVALE_WERROR="$werror" >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
bash scripts/test-pkg.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMURKVALE_SANITIZE=ON -DMURKVALE_BENCH=OFF -DMURKVALE_WERROR="$werror" >/dev/null
cmake --build build-asan -j"$jobs"
# System libraries keep caches until exit; only our own leaks count.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
(cd build-asan && ctest --output-on-failure -j"$jobs")
JOBS="$jobs" bash scripts/test-fuzz.sh
bash scripts/test-threads.sh
bash scripts/test-web.sh
echo "all tests passed"
