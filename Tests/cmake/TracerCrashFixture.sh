#!/usr/bin/env bash
# A test run whose leak checker crashes at exit unless dynamic thread-local blocks go untracked:
#   TracerCrashFixture.sh nunit -xml=<result>  the second run writes a passing NUnit result
#   TracerCrashFixture.sh gtest                the second run prints GoogleTest's success line
#   TracerCrashFixture.sh fails                the second run fails as well
if [[ ${LSAN_OPTIONS:-} != *intercept_tls_get_addr=0* ]]; then
  echo 'Tracer caught signal 11: addr=0x1 pc=0x2 sp=0x3'
  echo '==1==LeakSanitizer has encountered a fatal error.'
  exit 1
fi
case $1 in
  nunit) echo '<test-results name="x" total="1" errors="0" failures="0" not-run="0">' > "${2#-xml=}" ;;
  gtest) echo '[  PASSED  ] 1 test.' ;;
  *) exit 1 ;;
esac
