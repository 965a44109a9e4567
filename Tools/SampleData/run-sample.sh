#!/usr/bin/env bash
# Makes the sample data folder with a build's tool and starts that build's player on it:
#   run-sample.sh <build folder> <bundle folder> [--sample-startup] [player arguments...]
# Level 0 starts the game; with --sample-startup the data tool gives it the sample start-up instead, which leaves
# the sample scene in place.
# With --screenshot-dir among the arguments, says where the first frame's PNG is once the player has ended.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: run-sample.sh <build folder> <bundle folder> [--sample-startup] [player arguments...]" >&2
  exit 2
fi
build=$1
bundle=$2
shift 2
tool_options=()
if [ "${1:-}" = "--sample-startup" ]; then
  tool_options+=(--sample-startup)
  shift
fi
"$build/Tools/SampleData/nerra-sampledata" --out "$bundle/Data" "${tool_options[@]}"
export XDG_DATA_HOME="$bundle/xdg/data" XDG_CACHE_HOME="$bundle/xdg/cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
shots=""
previous=""
for argument in "$@"; do
  if [ "$previous" = "--screenshot-dir" ]; then
    shots=$argument
  fi
  previous=$argument
done
status=0
"$build/Classes/Main/nerra-player" --data "$bundle/Data" "$@" || status=$?
if [ -n "$shots" ] && [ "$status" -eq 0 ]; then
  echo "Screenshot: $shots/screenshot.png"
fi
exit "$status"
