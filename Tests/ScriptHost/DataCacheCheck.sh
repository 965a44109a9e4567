#!/usr/bin/env bash
# The script test host's kept data folders (with the bundle's information file beside them): two hosts on caches of their own write the same folder; a host on a
# cache that holds its folder copies it and keeps nothing new; a changed input (a file added to the root
# certificates' folder) is written anew and the older state's folder is dropped.
#   DataCacheCheck.sh <host> <test assembly> <roots folder> <work folder>
set -u
host=$1 assembly=$2 roots=$3 work=$4
rm -rf "$work"
mkdir -p "$work/roots"
cp "$roots"/* "$work/roots/"
export NERRA_SCRIPT_HOST_TRUSTED_ROOTS="$work/roots"
failed=0
fail() {
  echo "DataCacheCheck: $*" >&2
  failed=1
}
run() {
  NERRA_SCRIPT_HOST_DATA_CACHE="$1" "$host" "$assembly" -run=Nerra.Tests.NoFixtureOfThisName -noresult \
    -work="$work" >"$work/$2.log" 2>&1 || fail "the host of $2 failed: $(tail -5 "$work/$2.log")"
}
# kept <cache>: the kept folders, "<state>/<options>" a line.
kept() {
  find "$1" -mindepth 2 -maxdepth 2 -type d ! -name '.partial-*' -printf '%P\n' 2>/dev/null | sort
}
run "$work/a" first &
run "$work/b" beside &
wait
[ "$(kept "$work/a" | wc -l)" = 1 ] || fail "the first host kept $(kept "$work/a" | wc -l) folders, not one"
[ "$(kept "$work/a")" = "$(kept "$work/b")" ] || fail "two hosts of one state kept different keys"
diff -r "$work/a" "$work/b" >/dev/null || fail "two writes of one state differ"
first=$(kept "$work/a")
[ -s "$work/a/$first/Info.plist" ] || fail "the bundle's information file beside the data folder is not kept"
touch -d '2000-01-01' "$work/a/$first/Data/level0" 2>/dev/null || fail "no level0 in the kept folder"
run "$work/a" again
[ "$(kept "$work/a")" = "$first" ] || fail "a host of the same state kept another folder: $(kept "$work/a")"
[ "$(stat -c %Y "$work/a/$first/Data/level0")" = "$(date -d '2000-01-01' +%s)" ] ||
  fail "the kept folder was written again"
echo "another root" >"$work/roots/other.pem"
run "$work/a" changed
now=$(kept "$work/a")
[ "$(echo "$now" | wc -l)" = 1 ] || fail "after a changed input $(echo "$now" | wc -l) folders are kept, not one"
[ "${now%/*}" != "${first%/*}" ] || fail "a changed input kept the same state"
[ "${now#*/}" = "${first#*/}" ] || fail "a changed input changed the options' key"
if [ "$failed" = 0 ]; then
  rm -rf "$work"
  echo "DataCacheCheck: passed"
fi
exit "$failed"
