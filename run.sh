#!/usr/bin/env bash
# Installs what is missing, builds the optimised configuration and runs the program on the sample data.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/Tools/Setup/install-packages.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
echo "The player does not exist yet: running the toolchain smoke program."
"$build/Tools/Smoke/nerra-smoke" --out "$build/smoke.png" "$@"
