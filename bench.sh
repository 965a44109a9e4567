#!/usr/bin/env bash
# Builds the benchmarks optimised and runs each; every benchmark prints our figure beside its baseline.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/Tools/Setup/install-packages.sh"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNERRA_BENCHMARKS=ON -DNERRA_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
shopt -s nullglob
# Every benchmark runs even when one before it fails; the failures are named at the end.
ran=0
failed=()
for b in "$build"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  ran=$((ran + 1))
  status=0
  "$b" "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "== $name failed (exit status $status)"
    failed+=("$name")
  fi
done
if [ "$ran" -eq 0 ]; then
  echo "bench: no benchmarks were built in $build/bench" >&2
  exit 1
fi
if [ "${#failed[@]}" -ne 0 ]; then
  echo "bench: ${#failed[@]} of $ran benchmarks failed: ${failed[*]}"
  exit 1
fi
echo "bench: all $ran benchmarks passed"
