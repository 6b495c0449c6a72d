#!/usr/bin/env bash
# Start-up and memory of the game in a real window, on a private X server:
#   scripts/measure.sh startup [BIN] [RUNS]  median time to the first frame (the start-up probe)
#   scripts/measure.sh memory [BIN]          peak resident memory (VmHWM) on the title, stage 1,
#                                            the flight, the final stage and a run through the game
#   scripts/measure.sh cpu [BIN] [SECONDS] [WxH]
#                                            the share of one core the game takes on stage 2 over
#                                            SECONDS (60), and its peak memory, in its window at the
#                                            stage's own size, or filling a screen of W x H (as full
#                                            screen draws; Xvfb has no window manager to grant it)
# BIN defaults to build/murkvale. Sound goes to SDL's dummy device, which mixes as a real one does.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-}
bin=$(realpath "${2:-build/murkvale}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
common=(--data-dir "$tmp/data" --config "$tmp/settings.ini")

median() { sort -n | awk '{a[NR] = $1} END {print (a[int((NR + 1) / 2)] + a[int(NR / 2) + 1]) / 2}'; }

startup() {
  local runs=${1:-10}
  for _ in $(seq "$runs"); do
    MURKVALE_STARTUP_PROBE=1 SDL_AUDIODRIVER=dummy "$bin" "${common[@]}" 2>&1 |
      sed -n 's/.*first frame after \([0-9.]*\) ms in the window, \([0-9]*\) ms since.*/\2 \1/p'
  done >"$tmp/startup"
  echo "first frame, median of $runs: $(cut -d' ' -f1 "$tmp/startup" | median) ms since the process started," \
    "$(cut -d' ' -f2 "$tmp/startup" | median) ms in the window"
}

# Runs a script in the window for its length, then reads the peak.
peak() {
  local name=$1 script=$2
  local seconds
  seconds=$(awk '/^wait/ {s += $2} END {print int(s / 30) + 3}' "$script")
  SDL_AUDIODRIVER=dummy "$bin" --script "$script" "${common[@]}" >/dev/null 2>"$tmp/err" &
  local pid=$!
  sleep "$seconds"
  echo "$name: $(awk '/VmHWM/ {print $2 / 1024 " MB"}' "/proc/$pid/status")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

memory() {
  printf 'wait 240\n' >"$tmp/title.txt"
  printf 'goto 4\nwait 300\n' >"$tmp/stage1.txt"
  printf 'goto 15\nwait 300\n' >"$tmp/flight.txt"
  printf 'goto 17\nwait 300\n' >"$tmp/final.txt"
  # PLAY to the flight by the stages' own exits, then the final stage and the credits.
  grep -v '^#\|^expect' tests/scenarios/flow_play_to_the_flight.txt >"$tmp/whole.txt"
  printf 'wait 300\ngoto 17\nwait 450\ngoto 19\nwait 150\n' >>"$tmp/whole.txt"
  for s in title stage1 flight final whole; do peak "$s" "$tmp/$s.txt"; done
}

# Processor time (user and system) of the process, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

cpu() {
  local seconds=${1:-60} w=${2:-550} h=${3:-450}
  printf 'goto 6\nwait %d\n' $(((seconds + 20) * 30)) >"$tmp/stage2.txt"
  printf '[window]\nwidth = %d\nheight = %d\nfullscreen = false\n' "$w" "$h" >"$tmp/settings.ini"
  SDL_AUDIODRIVER=dummy "$bin" --script "$tmp/stage2.txt" "${common[@]}" >/dev/null 2>"$tmp/err" &
  local pid=$!
  sleep 6 # past start-up and the stage's entry
  local before
  before=$(ticks "$pid")
  sleep "$seconds"
  local after
  after=$(ticks "$pid")
  local peak
  peak=$(awk '/VmHWM/ {print $2 / 1024 " MB"}' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "stage 2 in a $w x $h window: $(awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN {printf "%.1f", 100 * t / hz / s}') % of one core over $seconds s, peak $peak"
}

case "$what" in
  startup | memory | cpu)
    export what bin
    screen=1280x1024
    size=""
    if [ "$what" = cpu ] && [ -n "${4:-}" ]; then
      screen=$4
      size="${4%x*} ${4#*x}"
    fi
    xvfb-run -a -s "-screen 0 ${screen}x24" bash -c "$(declare -p tmp common; declare -f median startup peak memory ticks cpu); $what '${3:-}' $size"
    ;;
  *)
    echo "usage: scripts/measure.sh startup|memory|cpu [BIN] [RUNS|SECONDS] [WxH]" >&2
    exit 2
    ;;
esac
