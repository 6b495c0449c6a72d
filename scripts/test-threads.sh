#!/usr/bin/env bash
# Checks the threads of the sound device two ways, in one clang build of
# only the sound, window and picture tests (build-tsan): clang's thread-safety
# analysis proves while compiling that whatever a lock guards is touched
# only with it held, and ThreadSanitizer watches those tests run.
# Skipped, with a word, where clang is missing (scripts/deps.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=clang++-14
if ! command -v "$cxx" >/dev/null; then
  echo "thread checks skipped: $cxx is not installed"
  exit 0
fi
jobs="$(nproc)"
dir=build-tsan
mkdir -p "$dir"

# ThreadSanitizer wants the program where it maps it; kernels that spread
# mappings over more address bits than it knows make it stop at once. Then
# the tests run with the addresses not randomised.
printf '#include <thread>\nint main() { std::thread([] {}).join(); }\n' >"$dir/probe.cpp"
"$cxx" -fsanitize=thread -pthread "$dir/probe.cpp" -o "$dir/probe"
run=()
tsan=yes
if ! "$dir/probe" >/dev/null 2>&1; then
  run=(setarch "$(uname -m)" -R)
  "${run[@]}" "$dir/probe" >/dev/null 2>&1 || tsan=no
fi

# Only the lock warnings stop this build: the others are the main builds'
# business, which use g++.
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMURKVALE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -Wthread-safety -Wthread-safety-beta -Werror=thread-safety" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
if [ "$tsan" = no ]; then
  # The locks are still proved; nothing is run.
  cmake --build "$dir" -j"$jobs" --target mvdesktop
  echo "ThreadSanitizer skipped: it cannot run here, even without address randomisation"
  exit 0
fi
# The build runs the game (its screenshots), so it is watched too.
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp"
"${run[@]}" cmake --build "$dir" -j"$jobs" --target test_audio test_desktop test_picture
cd "$dir"
# The renderer's helpers, sharing big copies over the whole game's screens.
"${run[@]}" ./test_picture --gtest_filter='PictureBands.*'
"${run[@]}" ./test_audio --gtest_filter='-Mix.*'
# The whole-game mix test steps the game inside the mixer's callback, where
# the mixer holds its own lock, so that the game is heard in lockstep: the
# lock order there is the reverse of the game's own, on purpose, which the
# deadlock check would take for a fault. Its races are still checked.
TSAN_OPTIONS="$TSAN_OPTIONS:detect_deadlocks=0" "${run[@]}" ./test_audio --gtest_filter='Mix.*'
# When the display goes away the game leaves at once, without joining the
# threads that found its fonts; that is no race, so leaks are not told.
TSAN_OPTIONS="$TSAN_OPTIONS:report_thread_leaks=0" "${run[@]}" ./test_desktop
echo "thread checks passed"
