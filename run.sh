#!/usr/bin/env bash
# Installs what is missing, builds the optimised configuration and runs the program on the sample data.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/Tools/Setup/install-packages.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
bundle="$build/SampleBundle"
"$build/Tools/SampleData/nerra-sampledata" --out "$bundle/Data"
export XDG_DATA_HOME="$bundle/xdg/data" XDG_CACHE_HOME="$bundle/xdg/cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
"$build/Classes/Main/nerra-player" --data "$bundle/Data" --frames 10 "$@"
