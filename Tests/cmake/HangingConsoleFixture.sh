#!/usr/bin/env bash
# A test run that writes its whole result and its summary and then never exits:
#   HangingConsoleFixture.sh <failures> -xml=<result>
cat > "${2#-xml=}" <<XML
<test-results name="x" total="1" errors="0" failures="$1" not-run="0">
</test-results>
XML
echo "Tests run: 1, Errors: 0, Failures: $1, Inconclusive: 0, Time: 0.1 seconds"
exec sleep 600
