#!/usr/bin/env bash
# Runs nunit-console for ctest and judges the run by the result file it writes:
#   RunNUnit.sh [--installed-console] <result.xml> <command... -xml=<result.xml> ...>
# The command's -xml=<result.xml> is pointed at a file of this run's own beside <result.xml>: two runs of
# one entry at once (two ctest runs in one build folder) never delete or read each other's result. That
# file is judged, then moved to <result.xml>.
# The run passes only when the command exits with 0, its file exists and records at least one test
# with no failure, error or invalid test.
# A command that has written its whole result and printed its summary and is still running
# NERRA_NUNIT_EXIT_WAIT seconds later (20 by default) is ended. With --installed-console (the installed
# nunit-console, whose remoting channel can keep it from exiting) the run is then judged by its result;
# otherwise (a host of ours, which must exit right after its summary) the run fails.
installed=0
if [[ ${1:-} == --installed-console ]]; then
  installed=1
  shift
fi
exit_wait=${NERRA_NUNIT_EXIT_WAIT:-20}
result=$1
shift
own=$(mktemp --suffix=.xml "${result%.xml}.run-XXXXXX") || exit 1
log=$(mktemp "${TMPDIR:-/tmp}/nerra-nunit.XXXXXX")
# Only this shell removes them: a subshell it starts and ends at once (the watcher below) can still hold
# this trap when it is ended.
trap 'if ((BASHPID == $$)); then rm -f "$log" "$own" "$own.ended"; fi' EXIT
command=()
pointed=0
for arg in "$@"; do
  if [[ $arg == "-xml=$result" ]]; then
    command+=("-xml=$own")
    pointed=1
  else
    command+=("$arg")
  fi
done
if ((!pointed)); then
  echo "RunNUnit: the command has no -xml=$result" >&2
  exit 2
fi

# Ends a process and everything it started.
end_tree() {
  local child
  for child in $(pgrep -P "$1"); do
    end_tree "$child"
  done
  kill -KILL "$1" 2>/dev/null
}

# Waits while the command runs; once its result is whole and its summary printed, gives it the wait and
# then ends it, leaving a mark for run().
watch_exit() {
  local pid=$1 since=
  while kill -0 "$pid" 2>/dev/null; do
    if [[ -z $since ]]; then
      if grep -q '</test-results>' "$own" 2>/dev/null && grep -q '^Tests run: ' "$log"; then
        since=$SECONDS
      fi
    elif ((SECONDS - since >= exit_wait)); then
      : >"$own.ended"
      end_tree "$pid"
      return
    fi
    sleep 1
  done
}

# Runs the command with its output on ours and in the log; its exit status, 0 for an installed console
# ended after its whole result, 125 for any other command ended so.
run() {
  local pid watcher tee_pid out status
  rm -f "$own.ended"
  exec {out}> >(tee "$log")
  tee_pid=$!
  "$@" >&"$out" 2>&1 &
  pid=$!
  exec {out}>&-
  watch_exit "$pid" >/dev/null 2>&1 &
  watcher=$!
  { wait "$pid"; } 2>/dev/null
  status=$?
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  wait "$tee_pid" 2>/dev/null
  if [[ -e $own.ended ]]; then
    rm -f "$own.ended"
    if ((installed)); then
      echo "RunNUnit: nunit-console wrote its result and was still running $exit_wait s after its summary; it was ended and the run is judged by its result" >&2
      return 0
    fi
    echo "RunNUnit: the command wrote its result and was still running $exit_wait s after its summary; it was ended" >&2
    return 125
  fi
  return "$status"
}

judge() {
  local status
  run "${command[@]}"
  status=$?
  # As in RunGoogleTest.sh: LeakSanitizer's tracer can crash at exit over a dynamic thread-local block
  # of the GL driver before it has checked anything; the run is made once more without those blocks.
  if ((status != 0)) && grep -q '^Tracer caught signal' "$log" &&
     grep -q 'LeakSanitizer has encountered a fatal error' "$log"; then
    echo "RunNUnit: the leak checker itself crashed; running again without dynamic thread-local roots" >&2
    : >"$own"
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}intercept_tls_get_addr=0" run "${command[@]}"
    status=$?
  fi
  if ((status != 0)); then
    return "$status"
  fi
  if [[ ! -s $own ]]; then
    echo "RunNUnit: nunit-console wrote no result file ($own for $result)" >&2
    return 1
  fi
  local header total failures errors invalid
  header=$(grep -m1 -o '<test-results [^>]*>' "$own")
  count() {
    sed -n "s/.* $1=\"\([0-9]*\)\".*/\1/p" <<<"$header"
  }
  total=$(count total) failures=$(count failures) errors=$(count errors) invalid=$(count invalid)
  if [[ -z $total || -z $failures || -z $errors ]]; then
    echo "RunNUnit: unreadable result file ($own for $result)" >&2
    return 1
  fi
  if ((total == 0 || failures != 0 || errors != 0 || ${invalid:-0} != 0)); then
    echo "RunNUnit: $total tests, $failures failures, $errors errors, ${invalid:-0} invalid" >&2
    return 1
  fi
}

judge
status=$?
# The named file holds the result of the run that ended last.
if [[ -s $own ]]; then
  mv -f "$own" "$result"
fi
exit "$status"
