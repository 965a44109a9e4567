#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs one of them: run-fuzzer.sh <target> [libFuzzer flags]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNERRA_FUZZ=ON -DNERRA_SANITIZE=ON -DNERRA_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target "$1"
target="$1"; shift
exec "$(find "$build" -type f -name "$target" -perm -u+x | head -1)" "$@"
