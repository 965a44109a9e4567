#!/usr/bin/env bash
# Installs what is missing, builds the optimised configuration and plays the game's routes (Content/Routes, in
# the order of its routes.txt) on the data made from Content/, each against the game-server stand-in, headless;
# then writes the run's contact sheet and says where it is.
#   ./run.sh [--route NAME]... [--list-routes] [--window] [--debug] [player arguments...]
# --route plays only the named routes; --list-routes names them all and stops; --window shows each run in a
# window; --debug plays them on a debug build's data.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
list="$root/Content/Routes/routes.txt"
routes=()
data=()
player=()
while [ $# -gt 0 ]; do
  case "$1" in
    --list-routes)
      awk '!/^#/ && NF { name = $1; $1 = ""; $2 = ""; if ($3 == "debug") $3 = ""; sub(/^  */, "");
        printf "%-24s %s\n", name, $0 }' "$list"
      exit 0 ;;
    --route)
      [ $# -ge 2 ] || { echo "run.sh: --route needs a name" >&2; exit 2; }
      if ! awk -v name="$2" '!/^#/ && $1 == name { found = 1 } END { exit !found }' "$list"; then
        echo "run.sh: no route named \"$2\" (./run.sh --list-routes names them)" >&2
        exit 2
      fi
      routes+=("$2"); shift 2 ;;
    --debug) data=(--debug-data); shift ;;
    *) player+=("$1"); shift ;;
  esac
done
if [ ${#routes[@]} -eq 0 ]; then
  mapfile -t routes < <(awk '!/^#/ && NF { print $1 }' "$list")
fi
"$root/Tools/Setup/install-packages.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"
out="$build/GameRun"
rm -rf "$out"
mkdir -p "$out"
failed=()
for route in "${routes[@]}"; do
  echo "== route $route"
  "$root/Tools/SampleData/run-game.sh" --route "$route" ${data[@]+"${data[@]}"} "$build" "$out/$route" \
    ${player[@]+"${player[@]}"} || failed+=("$route")
done
"$build/Tools/SampleData/ContactSheet/nerra-contactsheet" "$out" "$list" "${routes[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "run.sh: these routes failed: ${failed[*]}" >&2
fi
echo "Contact sheet: $out/index.html"
[ ${#failed[@]} -eq 0 ]
