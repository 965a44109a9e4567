#!/usr/bin/env bash
# Installs what is missing, builds the optimised configuration and plays the game from its start-up on the data
# made from Content/, against the game-server stand-in; says where the frames and the request log are.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/Tools/Setup/install-packages.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
"$root/Tools/SampleData/run-game.sh" "$build" "$build/GameRun" "$@"
