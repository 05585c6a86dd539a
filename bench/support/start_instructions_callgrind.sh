#!/usr/bin/env bash
# The user-space instructions of the program and of the bare board up to their first
# pictures, counted by Callgrind, for a machine whose processor has no instruction counter
# for bench_start_x11's BM_StartInstructions. Each start dumps its counts at its first
# picture: the program where its window system notes it (noteFirstPicture, after the
# picture of its main window went to the X server; a drop shadow's does not count), the
# bare board after its one XPutImage. Every thread counts (the font library's set-up runs
# on a thread of its own, in both) but the program's audio warm-up: it waits for the first
# picture at most a while, which under Callgrind on a loaded machine runs out, and then
# loads the sound libraries beside the start; the start's own work is what is counted. The
# other threads' counts are those at the process's end, right after its first picture.
# Run from the source folder: bench/support/start_instructions_callgrind.sh build/test
set -euo pipefail
build=${1:-build/test}
program=$build/bin/sonivex bare=$build/bench/bare_board
work=$(mktemp -d)
display=:$((200 + RANDOM % 500))
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/data" "$work/runtime" && chmod 700 "$work/runtime"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime SX_ASSETS=$PWD/assets
export SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=disabled:

# Whether a dump is whole: Callgrind writes its "totals:" line last, so a file read while
# it is still being written may hold the start of that line with its number cut.
whole() {
  [ -s "$1" ] && [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 0a ] &&
    tail -n 1 "$1" | grep -q '^totals: [0-9][0-9]*$'
}

# Whether a thread's dump is the audio warm-up's: the thread whose work is the warm-up, at
# least half its instructions inside the warm-up's function. Callgrind writes a function's
# name once per file, on whichever line first names it (a caller's "cfn=" as often as its
# own "fn="), and refers to it by number after that, so the dump is read through
# callgrind_annotate, which resolves the names and sums each function's callees.
warm_up() {
  local total share
  total=$(sed -n 's/^totals: //p' "$1")
  share=$(callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
    awk '/::warmUp\(/ { gsub(",", "", $1); print $1; exit }')
  [ -n "$share" ] && [ $((share * 2)) -ge "$total" ]
}

# The count of a start under Callgrind with a file per thread (--separate-threads=yes),
# whose main thread dumps at its first picture (`pattern`.1-01): that dump once it is whole,
# its last line ("totals:") written; then the process is ended, and each other thread's
# count, dumped as the process ends (`pattern`-NN), is added but the audio warm-up's.
counted() {
  local pid=$1 pattern=$2
  local first=$pattern.1-01
  for _ in $(seq 3000); do
    whole "$first" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill "$pid" 2>/dev/null
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  whole "$first" || { echo "no first picture from $pattern" >&2; exit 1; }
  local sum
  sum=$(sed -n 's/^totals: //p' "$first")
  for dump in "$pattern"-*; do
    [ "$dump" = "$pattern-01" ] && continue
    whole "$dump" || { echo "$dump is not whole" >&2; exit 1; }
    warm_up "$dump" && continue
    sum=$((sum + $(sed -n 's/^totals: //p' "$dump")))
  done
  echo "$sum"
}

# The first start fills the data home, as a user's first start does; it is not counted.
"$program" >/dev/null 2>&1 & first=$!
for _ in $(seq 300); do [ -e "$work/data/sonivex" ] && break; sleep 0.1; done
sleep 3; kill "$first"; wait "$first" 2>/dev/null || true

valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$work/program.out" \
  '--dump-after=platform::noteFirstPicture*' "$program" >/dev/null 2>&1 & ours=$(counted $! "$work/program.out")
valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$work/bare.out" --dump-after=XPutImage \
  "$bare" >/dev/null 2>&1 & floor=$(counted $! "$work/bare.out")
awk -v p="$ours" -v b="$floor" 'BEGIN { printf "program %.1f M, bare board %.1f M, ratio %.2f\n", p / 1e6, b / 1e6, p / b }'
