#!/usr/bin/env bash
# Runs a GoogleTest binary for ctest. It passes only when the binary exits with 0 and GoogleTest
# itself printed its success summary: a process that dies mid-test with status 0 (a crash handler
# that exits cleanly, a stray exit call) fails. Test listing goes straight through.
for arg in "$@"; do
  if [[ $arg == --gtest_list_tests ]]; then
    exec "$@"
  fi
done
log=$(mktemp "${TMPDIR:-/tmp}/nerra-gtest.XXXXXX")
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
# LeakSanitizer's tracer can crash at exit, before it has checked anything, over the dynamic
# thread-local block the GL driver's LLVM library gets on the main thread: the sanitizer guesses a
# block's extent from glibc's layout, and when the block (a small heap chunk) starts 16 bytes into a
# page it takes the chunk's own header for {start, size} and scans a range near address 0. The fault
# is the sanitizer's, not the tests'; they run once more with dynamic thread-local blocks not
# tracked (static thread-local storage stays a root), and their leak check must then pass (a
# pointer kept only in such a block would show as a leak, never hide one).
if ((status != 0)) && grep -q '^Tracer caught signal' "$log" &&
   grep -q 'LeakSanitizer has encountered a fatal error' "$log"; then
  echo "RunGoogleTest: the leak checker itself crashed; running again without dynamic thread-local roots" >&2
  LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}intercept_tls_get_addr=0" "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
fi
if ((status != 0)); then
  exit "$status"
fi
if grep -q '^\[  FAILED  \]' "$log"; then
  echo "RunGoogleTest: failures reported although the binary exited with 0" >&2
  exit 1
fi
# At least one test passed, or every selected test was skipped.
if grep -Eq '^\[  PASSED  \] [1-9][0-9]* tests?\.' "$log" || grep -q '^\[  SKIPPED \] [1-9]' "$log"; then
  exit 0
fi
echo "RunGoogleTest: the binary exited with 0 without GoogleTest's success line (it ended mid-test)" >&2
exit 1
