#!/usr/bin/env bash
# Runs nunit-console for ctest and judges the run by the result file it writes:
#   RunNUnit.sh <result.xml> <command... -xml=<result.xml> ...>
# The command's -xml=<result.xml> is pointed at a file of this run's own beside <result.xml>: two runs of
# one entry at once (two ctest runs in one build folder) never delete or read each other's result. That
# file is judged, then moved to <result.xml>.
# The run passes only when the command exits with 0, its file exists and records at least one test
# with no failure, error or invalid test.
result=$1
shift
own=$(mktemp --suffix=.xml "${result%.xml}.run-XXXXXX") || exit 1
log=$(mktemp "${TMPDIR:-/tmp}/nerra-nunit.XXXXXX")
trap 'rm -f "$log" "$own"' EXIT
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

judge() {
  local status
  "${command[@]}" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  # As in RunGoogleTest.sh: LeakSanitizer's tracer can crash at exit over a dynamic thread-local block
  # of the GL driver before it has checked anything; the run is made once more without those blocks.
  if ((status != 0)) && grep -q '^Tracer caught signal' "$log" &&
     grep -q 'LeakSanitizer has encountered a fatal error' "$log"; then
    echo "RunNUnit: the leak checker itself crashed; running again without dynamic thread-local roots" >&2
    : >"$own"
    LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}intercept_tls_get_addr=0" "${command[@]}" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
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
