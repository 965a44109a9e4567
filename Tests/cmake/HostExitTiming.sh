#!/usr/bin/env bash
# The script test host ends right after nunit-console's summary, without the script runtime's wait for its
# threads to park (2 s):
#   HostExitTiming.sh <nerra-script-test-host> <test assembly> <folder>
# Each line of the host's output is stamped when it is read, the host's exit when it has ended; the exit
# must come less than 1.5 s after the summary line ("Tests run: ..."), which a 2 s wait cannot meet. The
# leak checker of a sanitized build is left out: its own pass at exit (about 1 s, most of it its symbolizer
# reading the host's debug information) is the same with or without the wait, and every other entry runs it.
set -u
host=$1 assembly=$2 folder=$3
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
mkdir -p "$folder"
log=$folder/host-exit.log
{
  "$host" "$assembly" -run=Nerra.Tests.Runner.Passing "-work=$folder" "-xml=$folder/host-exit.xml" 2>&1
  echo "HostExitTiming: status $? at $EPOCHREALTIME"
} | while IFS= read -r line; do
  printf '%s %s\n' "$EPOCHREALTIME" "$line"
done >"$log"
cat "$log"
summary=$(grep -m1 '^[0-9.]* Tests run: ' "$log" | cut -d' ' -f1)
read -r status ended < <(sed -n 's/^[0-9.]* HostExitTiming: status \([0-9]*\) at \([0-9.]*\)$/\1 \2/p' "$log")
if [[ -z $summary || -z ${ended:-} ]]; then
  echo "HostExitTiming: no summary line or no exit in the host's output" >&2
  exit 1
fi
if ((status != 0)); then
  echo "HostExitTiming: the host exited with $status" >&2
  exit 1
fi
after=$(awk -v a="$summary" -v b="$ended" 'BEGIN { printf "%.3f", b - a }')
echo "HostExitTiming: the host exited $after s after its summary"
awk -v d="$after" 'BEGIN { exit !(d < 1.5) }'
