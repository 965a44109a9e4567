#!/usr/bin/env bash
# Runs nunit-console for ctest and judges the run by the result file it writes:
#   RunNUnit.sh <result.xml> <command...>
# The run passes only when the command exits with 0, the file exists and records at least one test
# with no failure, error or invalid test.
result=$1
shift
rm -f "$result"
log=$(mktemp "${TMPDIR:-/tmp}/nerra-nunit.XXXXXX")
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
# As in RunGoogleTest.sh: LeakSanitizer's tracer can crash at exit over a dynamic thread-local block
# of the GL driver before it has checked anything; the run is made once more without those blocks.
if ((status != 0)) && grep -q '^Tracer caught signal' "$log" &&
   grep -q 'LeakSanitizer has encountered a fatal error' "$log"; then
  echo "RunNUnit: the leak checker itself crashed; running again without dynamic thread-local roots" >&2
  rm -f "$result"
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}intercept_tls_get_addr=0" "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
fi
if ((status != 0)); then
  exit "$status"
fi
if [[ ! -s $result ]]; then
  echo "RunNUnit: nunit-console wrote no result file ($result)" >&2
  exit 1
fi
header=$(grep -m1 -o '<test-results [^>]*>' "$result")
count() {
  sed -n "s/.* $1=\"\([0-9]*\)\".*/\1/p" <<<"$header"
}
total=$(count total) failures=$(count failures) errors=$(count errors) invalid=$(count invalid)
if [[ -z $total || -z $failures || -z $errors ]]; then
  echo "RunNUnit: unreadable result file ($result)" >&2
  exit 1
fi
if ((total == 0 || failures != 0 || errors != 0 || ${invalid:-0} != 0)); then
  echo "RunNUnit: $total tests, $failures failures, $errors errors, ${invalid:-0} invalid" >&2
  exit 1
fi
