#!/usr/bin/env bash
# Writes cmake/TestCosts.cmake, the seconds each ctest entry took, from the timings ctest keeps:
#   write-test-costs.sh <build folder> [<CTestCostData.txt>...]
# The timings are the build folder's own (<build>/Testing/Temporary/CTestCostData.txt) unless files are
# named; an entry of a later file replaces the same entry of an earlier one. Only the entries the build
# folder has now are written, costliest first, each at least 1 s. Run it after a whole ctest run of the
# sanitized build whenever entries are added, split or grow.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -lt 1 ]; then
  echo "usage: write-test-costs.sh <build folder> [<CTestCostData.txt>...]" >&2
  exit 2
fi
build=$1
shift
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  files=("$build/Testing/Temporary/CTestCostData.txt")
fi
for file in "${files[@]}"; do
  if [ ! -s "$file" ]; then
    echo "write-test-costs.sh: no timings in $file" >&2
    exit 1
  fi
done
entries=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p')
if [ -z "$entries" ]; then
  echo "write-test-costs.sh: $build has no ctest entries" >&2
  exit 1
fi
out="$root/cmake/TestCosts.cmake"
# Each file's lines "<entry> <runs> <seconds>" up to its "---" line (the failed entries follow it).
costs=$(awk -v entries="$entries" '
  BEGIN { n = split(entries, list, "\n"); for (i = 1; i <= n; ++i) known[list[i]] = 1 }
  FNR == 1 { timings = 1 }
  /^---$/ { timings = 0 }
  timings && NF == 3 && ($1 in known) { cost[$1] = $3 }
  END { for (e in cost) { c = int(cost[e] + 0.999); if (c < 1) c = 1; printf "%d %s\n", c, e } }
' "${files[@]}" | sort -k1,1nr -k2,2)
{
  echo "# Written by Tools/TestCosts/write-test-costs.sh from the timings of a whole ctest run of the sanitized"
  echo "# build: the seconds each entry took. ctest starts the costliest entries first."
  echo "set(NERRA_TEST_COSTS"
  awk '{ printf "  %s=%s\n", $2, $1 }' <<<"$costs"
  echo ")"
} >"$out"
echo "write-test-costs.sh: $(wc -l <<<"$costs") entries in $out"
