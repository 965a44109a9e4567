#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (ASan + UBSan) and runs every test through ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/Tools/Setup/install-packages.sh"
build="$root/build/test"
jobs="${NERRA_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNERRA_SANITIZE=ON
cmake --build "$build" -j "$jobs"
# A sanitized player or script host holds up to about 2 GB, and the ES 3 route entries run two players side
# by side: no more entries side by side than the memory has room for at 3 GB an entry. The player entries
# wait on their players and the game-server stand-in part of the time, so one entry more than the cores
# (NERRA_JOBS, or all of them) keeps the cores busy. NERRA_TEST_JOBS sets the count.
available_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)
room=$(( available_kb / (3000 * 1024) ))
[ "$room" -ge 1 ] || room=1
entries=$(( jobs + 1 ))
test_jobs="${NERRA_TEST_JOBS:-$(( room < entries ? room : entries ))}"
cd "$build"
# What the engine caches between runs (linked shader programs) starts empty in each test run, so no run
# reads what another checkout's build left in the user's caches. Mesa's own shader cache stays where it
# was: it is keyed by the driver and the shader text.
export MESA_SHADER_CACHE_DIR="${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/mesa_shader_cache}"
export XDG_CACHE_HOME="$build/Testing/caches"
# Mesa's software rasteriser starts a thread per processor in each process that draws; with ctest's
# entries side by side that is many times the cores in threads. Two per process draw the same frames where
# each entry has two cores or more; with fewer the process draws on its own thread, which spends a sixth
# less processor time on a route than two threads do.
if [ -z "${LP_NUM_THREADS:-}" ]; then
  if [ "$(nproc)" -ge $(( 2 * test_jobs )) ]; then LP_NUM_THREADS=2; else LP_NUM_THREADS=0; fi
fi
export LP_NUM_THREADS
rm -rf "$XDG_CACHE_HOME"
mkdir -p "$XDG_CACHE_HOME"
# The sound system's client keeps its runtime files in the run's own folder, as on a desktop session,
# instead of a new folder in /tmp for each process that opens the sound output.
export XDG_RUNTIME_DIR="$build/Testing/runtime"
rm -rf "$XDG_RUNTIME_DIR"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# Temporary files of the run (the hosts' scratch folders, the files tests write, what a deliberately crashed
# runtime leaves) go to the run's own folder, emptied at the start of each run, instead of piling up in /tmp.
export TMPDIR="$build/Testing/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
export LSAN_OPTIONS="suppressions=$root/Tests/sanitizer-suppressions.txt:print_suppressions=0"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1:handle_segv=0:allow_user_segv_handler=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --output-on-failure -j "$test_jobs" "$@"
