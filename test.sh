#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests three times: plain; under
# AddressSanitizer and UndefinedBehaviorSanitizer (which also replays every fuzz corpus,
# one CTest test per entry point); and the tests that start threads under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh --tests

jobs=${JOBS:-$(nproc)}
# ccache: paths below this folder hash alike, so another clone or work tree hits too.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# ccache's usual 5 GB fills with the builds of other work trees and configurations, and then
# throws out the oldest objects, which the next run compiles again.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# Symbolizing a stack reads the debug information of every library the process loaded, and
# the leak check at the end of every test process symbolizes the stacks of the leaks it matches
# against the suppressions (tests/support/lsan_suppressions.cpp): that was half the processor
# time of the sanitizer run. The run reports stacks as module and offset; the tests that failed
# run once more with symbols (rerun_failed), for the report people read.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:handle_sigill=1:symbolize=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Reports from inside libraries built without ThreadSanitizer are suppressed by name in
# tests/support/tsan_suppressions.txt; reports in our own code never are.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/support/tsan_suppressions.txt}

# The test programs whose code starts threads (the audio engine, threads and waits, the worker
# timer): the only ones the ThreadSanitizer run builds.
TSAN_TARGETS=(test_audio test_base test_app_core test_ui test_net)

# Every run goes ahead when one before it failed, so that one report shows all three;
# the script fails at the end if any did.
failed=() failed_tests=()

# rerun_failed DIR: runs the tests that failed in DIR once more, with stacks symbolized.
rerun_failed() {
  echo "-- the tests that failed, once more with symbolized stacks:"
  ASAN_OPTIONS="$ASAN_OPTIONS:symbolize=1" ctest --test-dir "$1" --rerun-failed \
    --output-on-failure --timeout 300 || true
}

# run_suite NAME DIR [TARGET...] -- [CMAKE OPTION...]: builds the targets (all when none are
# named) and runs the tests of what was built. Programs not built are listed by CTest as
# <name>_NOT_BUILT placeholders, which are left out. The build and the tests each say how
# long they took, in real time and in processor time, so that a slow step shows in the log.
run_suite() {
  local name=$1 dir=$2; shift 2
  local targets=()
  while [ "$1" != "--" ]; do targets+=(--target "$1"); shift; done
  shift
  echo "== $name"
  TIMEFORMAT="-- $name, build: %0R s (processor: %0U s user, %0S s system)"
  time { cmake -S . -B "$dir" -G Ninja "$@" >/dev/null &&
    cmake --build "$dir" -j "$jobs" "${targets[@]}"; } || { failed+=("$name"); return; }
  TIMEFORMAT="-- $name, tests: %0R s (processor: %0U s user, %0S s system)"
  # A suite that fails runs once more before it counts as failed: the X11 suites drive real
  # window managers, which on a loaded machine now and then drop a request. Both runs are in
  # the log, so a suite that needed the second is seen.
  time ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 -E "$skip" \
    --repeat until-pass:2 || {
    failed+=("$name")
    # The names again at the very end, where a log cut to its last lines still shows them.
    failed_tests+=("$(sed "s|^[0-9]*:|  $name: |" "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null)")
    [ "$name" != "$sanitizer_run" ] || rerun_failed "$dir"
  }
}

# The plain run builds as run.sh does (optimised, no debug information), so the two share
# their compiled objects through ccache. The sanitizer runs keep debug information as line
# tables (-g1): all a sanitizer's report reads, written in a fraction of the time of the full
# information. The fuzz entry points are built, and their corpora replayed, by the sanitizer
# run only.
skip='_NOT_BUILT$'
sanitizer_run="sanitizer build, with the fuzz corpus replays"
run_suite "plain build" build/test -- -DCMAKE_BUILD_TYPE=Release -DSX_FUZZ=OFF
run_suite "$sanitizer_run" build/asan -- \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
  -DSX_SANITIZE=ON -DSX_BENCH=OFF
# The interrupted-save test forks a traced child at every system call of a save and starts
# no thread; under ThreadSanitizer each of those forks is slow and can find nothing.
skip='_NOT_BUILT$|^SaveInterrupted(\.part[0-9]+)?$'
run_suite "thread sanitizer build: ${TSAN_TARGETS[*]}" build/tsan "${TSAN_TARGETS[@]}" -- \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DSX_TSAN=ON -DSX_BENCH=OFF -DSX_FUZZ=OFF

if [ ${#failed[@]} -gt 0 ]; then
  [ ${#failed_tests[@]} -eq 0 ] || printf 'tests that failed both tries:\n%s\n' "${failed_tests[@]}"
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "all runs passed"
