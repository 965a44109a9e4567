#!/usr/bin/env bash
# Builds the benchmarks optimised and runs each; every benchmark prints our figure beside its baseline.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/Tools/Setup/install-packages.sh"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNERRA_BENCHMARKS=ON -DNERRA_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
shopt -s nullglob
for b in "$build"/bench/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
