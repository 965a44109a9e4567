#!/usr/bin/env bash
# Runs ./test.sh in two fresh clones of this checkout's commit, in two different folders, one after the
# other, and prints how much of the second clone's build the compiler cache served. CI builds in a clone
# of its own right after a developer's build: that build should come almost whole from the cache.
# Usage: Tools/CacheCheck/compare-clones.sh [--keep] [arguments for ctest]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
keep=0
if [ "${1:-}" = --keep ]; then keep=1; shift; fi
command -v ccache >/dev/null || { echo "compare-clones: ccache is not installed" >&2; exit 1; }
commit=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/nerra-clones.XXXXXX")
if [ "$keep" -eq 0 ]; then trap 'rm -rf "$work"' EXIT; fi

# Counts of one clone's own compiles, from a stats log of its own: other builds on the machine may use the
# cache at the same time and move its global counters.
count() { grep -cx "$1" "$2" || true; }

status=0
for name in first second; do
  git clone -q --no-local "$root" "$work/$name"
  git -C "$work/$name" checkout -q "$commit"
  log="$work/$name.ccache-log"
  : >"$log"
  echo "== ccache -s before the $name clone"
  ccache -s
  echo "== ./test.sh in $work/$name"
  (cd "$work/$name" && CCACHE_STATSLOG="$log" ./test.sh "$@") || { echo "== ./test.sh failed in $work/$name"; status=1; }
  echo "== ccache -s after the $name clone"
  ccache -s
  h=$(( $(count direct_cache_hit "$log") + $(count preprocessed_cache_hit "$log") ))
  m=$(count cache_miss "$log")
  total=$(( h + m ))
  rate=0
  if [ "$total" -gt 0 ]; then rate=$(( 100 * h / total )); fi
  echo "== $name clone: $h cache hits, $m misses of $total cacheable compiles ($rate % served by the cache)"
  # Only the cache carries over to the second clone; the first one's build need not take the disk.
  if [ "$name" = first ] && [ "$keep" -eq 0 ]; then rm -rf "$work/$name"; fi
  if [ "$name" = second ] && [ "$rate" -lt 90 ]; then
    echo "== the second clone's build was served under 90 % by the cache"
    status=1
  fi
done
exit "$status"
