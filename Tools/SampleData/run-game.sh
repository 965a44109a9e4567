#!/usr/bin/env bash
# Plays the game as ./run.sh does, on a build's tools:
#   run-game.sh [--answers <table>]... [--input <script>] [--route <name>] [--new-player] [--debug-data]
#               [--keep-settings] [--gles3] <build folder> <output folder> [player arguments...]
# --route <name> plays the route Content/Routes/<name>: its input script input.txt, and its answers.txt (when
# there is one) after the other tables; a route's settings.txt may hold the lines "new-player" (as --new-player),
# "debug-data" (as --debug-data), "frames N" (the frames the player runs), "resolution WxH" (the player's
# screen, as its --resolution) and "save S V" (the saved player's settings also hold the whole number V in the
# game's save entry S, stored beside the user id); a line "restart-of <route>" plays that route first into the
# output folder (its shots, log and request log then moved to <output>/first/) and this route after it on the
# settings that run left, as --keep-settings does (a restart of the player; the first route may not restart
# another), with the same --debug-data, --gles3 and player arguments; a line "continues <route>" plays that
# route and this one in one run of the player: its answers, settings and input script (less its "end" line, so
# this route's input goes on in the section of its last "after"; <output>/played-input.txt is the script played) come
# before this route's own. Without --input or --route it plays the route home-fight. A route's store.txt is the
# catalogue the player's store stand-in sells (--store-catalogue); a settings.txt line "notification-token T"
# is the device token the notification stand-in answers a registration with (--notification-token); its
# social.txt is the account the social stand-in's log-ins grant (--social-account), and then the bundle gets a
# social application id and the graph address <stand-in>/graph/, so the graph's requests and the pictures are
# answered from the route's tables too.
# Writes the data bundle into <output>/Bundle/Data (a release build's data; --debug-data: a debug build's;
# --gles3: data that lets the player take an OpenGL ES 3 context),
# starts the game-server stand-in on a free loopback port with the answers of Content/Server/run-answers.txt
# and then of each --answers table in order (a later table's answer to a request replaces an earlier one; the
# stand-in's request log: <output>/requests.log), points the bundle's "GameServerAddress" at it, gives the
# analytics stand-in a key (it sends nothing anywhere; it records), saves the
# player "u-1" in fresh settings (<output>/xdg, through the sample level SampleSavedPlayer of <output>/Seed; with
# --new-player the settings stay empty: a new player; with --keep-settings the settings an earlier run left in
# <output>/xdg are kept as they are: a restart of the player) and runs the player on the input script, each frame
# 1/30 s of game time (and of the player clock, which the stand-in's delays follow: frames come as fast as the
# machine plays them, alike on any machine), its shots stored in <output>/Screenshots (and the debug build's large screenshots, which
# the game writes into its data folder, moved there), its log in <output>/player.log and its exit status in
# <output>/status. Ends the stand-in and answers the player's status. With NERRA_RUN_GAME_CACHE=<folder> the data
# bundles and the seeded settings are written once for each state of the tools and content and copied from there,
# and so is each run on fixed inputs (fresh settings, player arguments no more than --frames and --resolution):
# a later run of the same options and tables copies the first's output folder (less its Bundle and Seed) and
# prints its output; one started while the first plays waits for it.
set -euo pipefail
usage() {
  echo "usage: run-game.sh [--answers <table>]... [--input <script>] [--route <name>] [--new-player] [--debug-data] [--keep-settings] [--gles3] <build folder> <output folder> [player arguments...]" >&2
  exit 2
}
root=$(cd "$(dirname "$0")/../.." && pwd)
arguments=("$@")
tables=("$root/Content/Server/run-answers.txt")
inputs=("$root/Content/Routes/home-fight/input.txt")
new_player=false
keep_settings=false
release=--release
gles3=""
frames=1300
store=()
social=()
notification=()
resolution=()
first_route=""
debug_data=""
# The save entries the saved player is stored with: "<slot>=<value>" words.
save_entries=""
# load_route <name> [<route it continues>]: the route's input script, answers, settings, store and social
# account. A route whose settings hold "continues R" loads route R first (which may itself neither continue
# nor restart another).
load_route() {
  local name=$1 continuer=${2:-} dir="$root/Content/Routes/$1" setting value continued
  case "$name" in */*|.*|"") echo "run-game.sh: no route named \"$name\"" >&2; exit 2 ;; esac
  if [ ! -f "$dir/input.txt" ]; then
    echo "run-game.sh: no route named \"$name\" (no $dir/input.txt)" >&2
    exit 2
  fi
  if [ -z "$continuer" ]; then
    route_name=$name
    inputs=()
  fi
  continued=""
  if [ -f "$dir/settings.txt" ]; then
    continued=$(awk '$1 == "continues" { print $2 }' "$dir/settings.txt")
  fi
  if [ -n "$continued" ]; then
    if [ -n "$continuer" ]; then
      echo "run-game.sh: route \"$continuer\" continues \"$name\", which continues another: one continued route a run" >&2
      exit 2
    fi
    case "$continued" in
      */*|.*|"$name"|*" "*) echo "run-game.sh: route \"$name\": continues \"$continued\" is no other route" >&2; exit 2 ;;
    esac
    load_route "$continued" "$name"
  fi
  inputs+=("$dir/input.txt")
  if [ -f "$dir/answers.txt" ]; then tables+=("$dir/answers.txt"); fi
  if [ -f "$dir/settings.txt" ]; then
    while read -r setting value; do
      case "$setting" in
        new-player) new_player=true ;;
        debug-data) release="" ;;
        frames)
          case "$value" in
            ""|*[!0-9]*) echo "run-game.sh: route \"$name\": frames \"$value\" is no number" >&2; exit 2 ;;
          esac
          frames=$value ;;
        notification-token) notification=(--notification-token "$value") ;;
        continues) ;;
        restart-of)
          case "$value" in
            ""|*/*|.*|"$name") echo "run-game.sh: route \"$name\": restart-of \"$value\" is no other route" >&2; exit 2 ;;
          esac
          if [ -n "$continuer" ] || [ -n "$continued" ]; then
            echo "run-game.sh: route \"${continuer:-$name}\": a route continued or continuing another does not restart one" >&2
            exit 2
          fi
          if [ -n "${NERRA_RUN_GAME_FIRST_OF:-}" ]; then
            echo "run-game.sh: route \"$name\", played first for \"$NERRA_RUN_GAME_FIRST_OF\", restarts another: one restart a run" >&2
            exit 2
          fi
          first_route=$value ;;
        resolution)
          case "$value" in
            [1-9]*x[1-9]*) ;;
            *) echo "run-game.sh: route \"$name\": resolution \"$value\" is no <width>x<height>" >&2; exit 2 ;;
          esac
          case "$value" in
            *[!0-9x]*|*x*x*) echo "run-game.sh: route \"$name\": resolution \"$value\" is no <width>x<height>" >&2; exit 2 ;;
          esac
          resolution=(--resolution "$value") ;;
        save)
          read -r slot number extra <<<"$value" || true
          case "$slot" in ""|*[!0-9]*) extra=bad ;; esac
          case "${number#-}" in ""|*[!0-9]*) extra=bad ;; esac
          if [ -n "${extra:-}" ]; then
            echo "run-game.sh: route \"$name\": save \"$value\" is no <entry> <whole number>" >&2; exit 2
          fi
          save_entries="${save_entries:+$save_entries }$slot=$number" ;;
        ""|"#"*) ;;
        *) echo "run-game.sh: route \"$name\": unknown setting \"$setting\"" >&2; exit 2 ;;
      esac
    done <"$dir/settings.txt"
  fi
  if [ -f "$dir/store.txt" ]; then store=(--store-catalogue "$dir/store.txt"); fi
  if [ -f "$dir/social.txt" ]; then social=(--social-account "$dir/social.txt"); fi
}
while [ $# -gt 0 ]; do
  case "$1" in
    --answers) [ $# -ge 2 ] || usage; tables+=("$2"); shift 2 ;;
    --input) [ $# -ge 2 ] || usage; inputs=("$2"); shift 2 ;;
    --new-player) new_player=true; shift ;;
    --keep-settings) keep_settings=true; shift ;;
    --debug-data) release=""; debug_data=--debug-data; shift ;;
    --gles3) gles3=--gles3; shift ;;
    --route) [ $# -ge 2 ] || usage; load_route "$2"; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ]; then
  usage
fi
build=$1
out=$2
shift 2
mkdir -p "$out"
out=$(cd "$out" && pwd)
# With NERRA_RUN_GAME_CACHE naming a folder (the route tests name one), each data bundle and the seeded settings
# are written once for each state of the data tool, the content, the scripts and the player, kept there and
# copied into the output folder by the runs after it.
cache=""
if [ -n "${NERRA_RUN_GAME_CACHE:-}" ]; then
  key=$({
    find "$build/Tools/SampleData" "$build/Sprites" "$build/Movies" "$build/Managed" -path '*/CMakeFiles' -prune \
      -o -type f -printf '%p %s %T@\n' 2>/dev/null || true
    find "$root/Content" "$root/Scripts" "$root/Runtime/Shaders" "$root/Tools/SampleData" -type f -printf '%p %s %T@\n'
    stat -c '%n %s %Y' "$build/Classes/Main/nerra-player"
  } | sort | sha1sum | cut -c1-16)
  cache="$NERRA_RUN_GAME_CACHE/$key"
  # Every run holds the cache's lock shared while it lives; what an earlier state of the tools kept is stale,
  # and goes only when no other run holds the lock (runs side by side may see two states of the tools).
  mkdir -p "$NERRA_RUN_GAME_CACHE"
  exec 8>"$NERRA_RUN_GAME_CACHE/.lock"
  if [ ! -d "$cache" ] && flock -n -x 8; then
    find "$NERRA_RUN_GAME_CACHE" -mindepth 1 -maxdepth 1 ! -name "$key" ! -name .lock -exec rm -rf {} + 2>/dev/null || true
  fi
  flock -s 8
  mkdir -p "$cache"
fi
# The run's own inputs: the options before the build folder, the player arguments, the tables and the script.
options=("${arguments[@]:0:$((${#arguments[@]} - $# - 2))}")
shared=""
if [ -n "$cache" ] && [ "$keep_settings" = false ] && [ -z "${NERRA_RUN_GAME_UNSHARED:-}" ]; then
  # The player takes the last --frames and --resolution it is given: a run keyed by those it plays with.
  shared=yes
  played_frames=$frames
  played_resolution=${resolution[*]+"${resolution[*]}"}
  rest=("$@")
  while [ -n "$shared" ] && [ ${#rest[@]} -gt 0 ]; do
    case "${rest[0]}" in
      --frames|--resolution)
        if [ ${#rest[@]} -lt 2 ]; then shared=""; break; fi
        if [ "${rest[0]}" = --frames ]; then played_frames=${rest[1]}; else played_resolution="--resolution ${rest[1]}"; fi
        rest=("${rest[@]:2}") ;;
      *) shared="" ;;
    esac
  done
  if [ -n "$shared" ]; then
    shared=$({
      printf '%s\n' ${options[@]+"${options[@]}"} -- "$played_frames" "$played_resolution"
      cat "${tables[@]}" "${inputs[@]}"
    } | sha1sum | cut -c1-16)
  fi
fi
if [ -n "$shared" ]; then
  mkdir -p "$cache/runs"
  kept="$cache/runs/$shared"
  exec 9>"$kept.lock"
  flock 9
  # The folder's own path is kept as a mark that the copies put theirs in.
  mark=@RUN_GAME_OUTPUT@
  escaped=$(printf '%s' "$out" | sed 's/[][\.*^$|/]/\\&/g')
  # A kept run without its output is played again.
  if [ ! -f "$kept/.run/output" ]; then rm -rf "$kept"; fi
  if [ ! -d "$kept" ]; then
    set +e
    NERRA_RUN_GAME_UNSHARED=1 "$0" "${arguments[@]}" 2>&1 | tee "$out/.output-$shared"
    status=${PIPESTATUS[0]}
    set -e
    # Only a run that passed is kept.
    if [ "$status" -eq 0 ]; then
      copy=$(mktemp -d "$cache/runs/.$shared.XXXXXX")
      (cd "$out" && find . -mindepth 1 -maxdepth 1 ! -name Bundle ! -name Seed ! -name '.output-*' \
        -exec cp -R -p {} "$copy/" \;)
      mkdir "$copy/.run"
      mv "$out/.output-$shared" "$copy/.run/output"
      { grep -rlIF -e "$out" "$copy" || true; } | while read -r text; do sed -i "s|$escaped|$mark|g" "$text"; done
      mv -T "$copy" "$kept" 2>/dev/null || rm -rf "$copy"
    fi
    rm -f "$out/.output-$shared"
    exit "$status"
  fi
  # The run played before: its folder and output, with this folder's path.
  for entry in "$kept"/* "$kept"/.[!.]*; do
    name=${entry##*/}
    if [ -e "$entry" ] && [ "$name" != .run ]; then
      rm -rf "${out:?}/$name"
      cp -R -p "$entry" "$out/"
      { grep -rlIF -e "$mark" "$out/$name" || true; } | while read -r text; do sed -i "s|$mark|$out|g" "$text"; done
    fi
  done
  sed "s|$mark|$out|g" "$kept/.run/output"
  exit 0
fi
if [ -n "$first_route" ]; then
  # The first route's run, kept apart; this run restarts the player on the settings it left.
  NERRA_RUN_GAME_FIRST_OF=$route_name NERRA_RUN_GAME_UNSHARED="" "$0" --route "$first_route" $debug_data $gles3 "$build" "$out" "$@" || exit $?
  rm -rf "$out/first"
  mkdir -p "$out/first"
  for kept in Screenshots requests.log player.log status; do
    if [ -e "$out/$kept" ]; then mv "$out/$kept" "$out/first/"; fi
  done
  keep_settings=true
  echo "run-game.sh: the run of route $first_route moved to $out/first; the player starts again on its settings"
fi
if [ "$keep_settings" = false ]; then
  rm -rf "$out/xdg"
elif [ ! -d "$out/xdg/data" ]; then
  echo "run-game.sh: --keep-settings: no earlier run left settings in $out/xdg" >&2
  exit 2
fi
rm -rf "$out/Bundle" "$out/Seed" "$out/Screenshots" "$out/requests.log" "$out/answers.txt" \
  "$out/played-input.txt" "$out/player.log" "$out/status"
cat "${tables[@]}" >"$out/answers.txt"
# One script: a continued route's input without its closing "end" line, then the continuing route's.
input=${inputs[${#inputs[@]} - 1]}
if [ ${#inputs[@]} -gt 1 ]; then
  input="$out/played-input.txt"
  for ((i = 0; i < ${#inputs[@]} - 1; ++i)); do
    grep -Ev '^[[:space:]]*[0-9]+[[:space:]]+end[[:space:]]*$' "${inputs[$i]}" || true
  done >"$input"
  cat "${inputs[${#inputs[@]} - 1]}" >>"$input"
fi
# cached <name> <folder> <command...>: the command writes the folder; with a cache that holds <name> the folder is
# copied from it instead, and one the command wrote is kept there (of two runs side by side the first kept stays).
cached() {
  local name=$1 folder=$2 kept
  shift 2
  if [ -n "$cache" ] && [ -d "$cache/$name" ]; then
    mkdir -p "$(dirname "$folder")"
    # Times kept: the settings load the newest of their saved copies.
    cp -R -p "$cache/$name" "$folder"
    return 0
  fi
  "$@" || return 1
  if [ -n "$cache" ]; then
    kept=$(mktemp -d "$cache/.$name.XXXXXX")
    cp -R -p "$folder/." "$kept/"
    mv -T "$kept" "$cache/$name" 2>/dev/null || rm -rf "$kept"
  fi
}
cached "data$release$gles3" "$out/Bundle/Data" \
  "$build/Tools/SampleData/nerra-sampledata" --out "$out/Bundle/Data" $release $gles3 || exit 1

# The player writes its clock to the clock file at each frame; the stand-in's delays follow it, so that a delayed
# answer comes in the same frame of the game however fast the machine plays it.
clock="$out/player-clock.txt"
rm -f "$clock" "$clock.part"
coproc standin { exec mono "$build/Managed/nerra-gameserver-standin.dll" --port 0 --log "$out/requests.log" \
  --answers "$out/answers.txt" --clock-file "$clock"; }
standin_in=${standin[1]}
standin_pid=$standin_PID
stop_standin() {
  if [ -n "${standin_pid:-}" ]; then
    echo quit >&"$standin_in" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
    standin_pid=""
  fi
}
trap stop_standin EXIT
port=""
read -r word port <&"${standin[0]}" || true
if [ "${word:-}" != "port" ] || [ -z "$port" ]; then
  echo "run-game.sh: the game-server stand-in did not start" >&2
  exit 1
fi
settings="$out/Bundle/Data/ServiceSettings.txt"
sed -i "s|^GameServerAddress=.*|GameServerAddress=http://127.0.0.1:$port/|" "$settings"
if [ ${#social[@]} -gt 0 ]; then
  sed -i -e "s|^SocialAppId=.*|SocialAppId=run-game|" \
    -e "s|^SocialGraphAddress=.*|SocialGraphAddress=http://127.0.0.1:$port/graph/|" "$settings"
fi
# The analytics stand-in only records (to the file of the player's --analytics-record): the run's own key
# starts its session.
sed -i "s|^FlurryApiKey=.*|FlurryApiKey=local-run|" "$settings"

export XDG_DATA_HOME="$out/xdg/data" XDG_CACHE_HOME="$out/xdg/cache"
seed_player() {
  mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  "$build/Tools/SampleData/nerra-sampledata" --out "$out/Seed/Data" --script-class SampleSavedPlayer >/dev/null || return 1
  seeded=$(NERRA_SAVED_PLAYER_ENTRIES="$save_entries" "$build/Classes/Main/nerra-player" --data "$out/Seed/Data" \
    --frames 60 2>&1) || true
  if ! grep -q "SampleSavedPlayer: saved u-1" <<<"$seeded"; then
    echo "$seeded" >&2
    echo "run-game.sh: the saved player could not be stored" >&2
    return 1
  fi
}
if [ "$new_player" = false ] && [ "$keep_settings" = false ]; then
  cached "seeded-settings${save_entries:+-${save_entries// /-}}" "$out/xdg" seed_player || exit 1
fi
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
status=0
"$build/Classes/Main/nerra-player" --data "$out/Bundle/Data" --frames "$frames" --capture-framerate 30 \
  --input-script "$input" --screenshot-dir "$out/Screenshots" --clock-file "$clock" \
  ${store[@]+"${store[@]}"} ${social[@]+"${social[@]}"} ${resolution[@]+"${resolution[@]}"} \
  ${notification[@]+"${notification[@]}"} "$@" 2>&1 | tee "$out/player.log" || status=$?
echo "$status" >"$out/status"
# The debug build's large screenshots go to the application's data folder: moved to the screenshot folder.
for large in "$out"/Bundle/Data/Screenshot_*.png; do
  if [ -f "$large" ]; then mkdir -p "$out/Screenshots" && mv "$large" "$out/Screenshots/"; fi
done
stop_standin
rm -f "$clock" "$clock.part"
if [ "$status" -eq 0 ]; then
  echo "Screenshots: $out/Screenshots"
  echo "Game-server requests: $out/requests.log"
fi
exit "$status"
