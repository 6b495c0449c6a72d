#!/usr/bin/env bash
# Tries the faults of scripts/mutations.txt one at a time against the
# focused tests (everything but the scenarios, the whole-game runs, the
# playthrough, the soak and the window tests), or the lock checks of
# scripts/test-threads.sh for the sound device, and says which test caught
# each. Each fault is undone before the next; a fault nothing catches is a
# test to write. Not part of CI: run by hand when reviewing the tests.
#
#   bash scripts/mutate.sh              every fault of the list
#   bash scripts/mutate.sh NAME...      only those
#   bash scripts/mutate.sh --list       their names
#
# Builds in build-mutate (MUTATE_BUILD), -j6 (MUTATE_JOBS); the faulted
# files must have no changes of their own. Needs python3.
set -euo pipefail
cd "$(dirname "$0")/.."
list=scripts/mutations.txt
dir="${MUTATE_BUILD:-build-mutate}"
jobs="${MUTATE_JOBS:-6}"
focused='^All/Scenario|^Soak\.|^Playthrough|WholeGame|^Desktop|^format$|^fuzz_'

# name<TAB>file<TAB>check, one line a fault.
entries() {
  python3 - "$list" <<'EOF'
import sys
for block in open(sys.argv[1]).read().split("\n@ ")[1:]:
    head = block.split("\n", 1)[0].split()
    print("\t".join([head[0], head[1], head[2] if len(head) > 2 else "focused"]))
EOF
}

# Applies fault $1 to its file; fails unless the text to replace is there
# exactly once.
apply() {
  python3 - "$list" "$1" <<'EOF'
import sys
for block in open(sys.argv[1]).read().split("\n@ ")[1:]:
    lines = block.split("\n")
    head = lines[0].split()
    if head[0] != sys.argv[2]:
        continue
    old = "\n".join(l[2:] for l in lines[1:] if l.startswith("- "))
    new = "\n".join(l[2:] for l in lines[1:] if l.startswith("+ "))
    text = open(head[1]).read()
    if text.count(old) != 1:
        sys.exit(f"{head[0]}: the text to replace is in {head[1]} {text.count(old)} times")
    open(head[1], "w").write(text.replace(old, new))
    sys.exit(0)
sys.exit(f"no fault {sys.argv[2]}")
EOF
}

# Says each fault asked for (all by default) that is not in the list, or
# whose text no longer stands exactly once in its file: the list has gone
# stale with the code, and that is said before anything is built.
stale() {
  python3 - "$list" "$@" <<'EOF'
import sys
want = sys.argv[2:]
found, bad = set(), 0
for block in open(sys.argv[1]).read().split("\n@ ")[1:]:
    lines = block.split("\n")
    head = lines[0].split()
    if want and head[0] not in want:
        continue
    found.add(head[0])
    old = "\n".join(l[2:] for l in lines[1:] if l.startswith("- "))
    n = open(head[1]).read().count(old)
    if n != 1:
        print(f"{head[0]}: the text to replace is in {head[1]} {n} times")
        bad += 1
for name in want:
    if name not in found:
        print(f"no fault {name}")
        bad += 1
sys.exit(1 if bad else 0)
EOF
}

if [ "${1:-}" = --list ]; then
  entries | cut -f1
  exit 0
fi
want=("$@")
stale "${want[@]}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMURKVALE_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$jobs" >/dev/null

file=""
keep=""
restore() { if [ -n "$keep" ]; then cp "$keep" "$file" && rm -f "$keep"; keep=""; fi; }
trap restore EXIT

survived=0
while IFS=$'\t' read -r name file check; do
  if [ ${#want[@]} -gt 0 ] && [[ " ${want[*]} " != *" $name "* ]]; then continue; fi
  if ! git diff --quiet -- "$file"; then
    echo "$name: $file has changes of its own; skipped"
    continue
  fi
  keep="$(mktemp)"
  cp "$file" "$keep"
  apply "$name"
  log="$dir/mutate-$name.log"
  verdict=""
  if [ "$check" = threads ]; then
    if ! OMP_NUM_THREADS="$jobs" bash scripts/test-threads.sh >"$log" 2>&1; then
      verdict="caught by the lock checks: $(grep -m1 -oE '(error|warning): [^[]*\[-Werror,-Wthread-safety[a-z-]*\]|ThreadSanitizer: [a-z -]+' "$log" || echo "see $log")"
    fi
  elif ! cmake --build "$dir" -j"$jobs" >"$log" 2>&1; then
    verdict="caught by the build"
  elif ! (cd "$dir" && ctest -j"$jobs" --timeout 300 -E "$focused") >>"$log" 2>&1; then
    verdict="caught by $(sed -n '/tests FAILED:/,$s/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/p' "$log" | paste -sd' ')"
  fi
  restore
  if [ -z "$verdict" ]; then
    verdict="SURVIVED"
    survived=$((survived + 1))
  fi
  echo "$name: $verdict"
done < <(entries)
# The tree is whole again: rebuilt, so a later run starts from the game as it is.
cmake --build "$dir" -j"$jobs" >/dev/null
[ "$survived" -eq 0 ]
