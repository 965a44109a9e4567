#!/usr/bin/env bash
# Installs what is missing, builds the optimised configuration and runs the program on the sample data.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/Tools/Setup/install-packages.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
bundle="$build/SampleBundle"
# The first frame is stored as a PNG; the script says where.
"$root/Tools/SampleData/run-sample.sh" "$build" "$bundle" --frames 10 --screenshot-dir "$bundle/Screenshots" "$@"
