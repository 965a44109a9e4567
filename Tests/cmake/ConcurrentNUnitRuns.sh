#!/usr/bin/env bash
# Two runs of one NUnit entry at once, through the runner, on one result path:
#   ConcurrentNUnitRuns.sh <RunNUnit.sh> <folder> <nunit command...>
# Each run adds -xml=<folder>/entry.xml and -run= of a fixture of Nerra.Tests.Runner (Passing or Failing),
# and must pass or fail on its own result, whichever run wrote the shared path (the runs are of the installed
# console):
#   1. a passing run that ends after a failing run of the entry has started passes;
#   2. a run that ends with status 0 but no result of its own (a host that ended mid-test), after a passing
#      run of the entry has ended, fails.
set -u
await() {
  local tenths
  for ((tenths = 0; tenths < 1200; ++tenths)); do
    [[ -e $1 ]] && return 0
    sleep 0.1
  done
  echo "ConcurrentNUnitRuns: no $1 after 120 s" >&2
  return 1
}
if [[ ${1:-} == gate ]]; then
  # gate <touch before> <touch after> <await after> <command...> ("-": none), the wrapped command.
  before=$2 after=$3 wait=$4
  shift 4
  [[ $before == - ]] || touch "$before"
  "$@"
  status=$?
  [[ $after == - ]] || touch "$after"
  [[ $wait == - ]] || await "$wait" || exit 1
  exit "$status"
fi

runner=$1 folder=$2
shift 2
mkdir -p "$folder"
result=$folder/entry.xml
rm -f "$result"
signals=$(mktemp -d "${TMPDIR:-/tmp}/nerra-concurrent.XXXXXX")
trap 'rm -rf "$signals"' EXIT
run() { # run <log> <fixture, or - for a command that writes nothing> <gate arguments...>
  local log=$1 fixture=$2
  shift 2
  if [[ $fixture == - ]]; then
    "$runner" --installed-console "$result" "$0" gate "$@" true "-xml=$result" >"$log" 2>&1
  else
    "$runner" --installed-console "$result" "$0" gate "$@" "${nunit[@]}" "-xml=$result" "-run=Nerra.Tests.Runner.$fixture" >"$log" 2>&1
  fi
}
nunit=("$@")
wrong=0
expect() { # expect <what> <pass|fail> <status> <log>
  if [[ $2 == pass && $3 -ne 0 || $2 == fail && $3 -eq 0 ]]; then
    echo "ConcurrentNUnitRuns: $1 should $2 but exited with $3; its output:" >&2
    cat "$4" >&2
    wrong=1
  else
    echo "$1: ${2}ed (status $3)"
  fi
}

run "$signals/1a.log" Passing - "$signals/1a.wrote" "$signals/1b.started" &
first=$!
await "$signals/1a.wrote" || exit 1
run "$signals/1b.log" Failing "$signals/1b.started" - -
second=$?
wait "$first"
expect "the passing run that ended after a failing one started" pass $? "$signals/1a.log"
expect "the failing run that started before it ended" fail "$second" "$signals/1b.log"

run "$signals/2a.log" - - "$signals/2a.wrote" "$signals/2b.ended" &
first=$!
await "$signals/2a.wrote" || exit 1
run "$signals/2b.log" Passing - - -
second=$?
touch "$signals/2b.ended"
wait "$first"
expect "the run without a result that ended after a passing one ended" fail $? "$signals/2a.log"
expect "the passing run inside it" pass "$second" "$signals/2b.log"

# The named path holds the result of the last run that wrote one (the passing one); no run's own file is left.
if ! grep -q 'total="1" errors="0" failures="0"' "$result" 2>/dev/null; then
  echo "ConcurrentNUnitRuns: $result is not the passing run's result" >&2
  wrong=1
fi
left=$(compgen -G "${result%.xml}.run-*")
if [[ -n $left ]]; then
  echo "ConcurrentNUnitRuns: files of the runs left behind: $left" >&2
  wrong=1
fi
exit "$wrong"
