#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs one of them: run-fuzzer.sh <target> [libFuzzer flags]
# NERRA_JOBS limits the build jobs. The test support is configured too: the script target starts the runtime with it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs="${NERRA_JOBS:-$(nproc)}"
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNERRA_FUZZ=ON -DNERRA_SANITIZE=ON -DNERRA_TESTS=ON
cmake --build "$build" -j "$jobs" --target "$1"
target="$1"; shift
exec "$(find "$build" -type f -name "$target" -perm -u+x | head -1)" "$@"
