#!/usr/bin/env bash
# Fails when the engine's libraries take from the shell's a symbol that the platform folder does not
# declare: the engine reaches the platform only through what Runtime/Platform declares, and the shell
# implements it.
#   CheckEngineSymbols.sh <platform folder> --engine <library>... --shell <library>...
# A symbol is taken from the shell when an engine library leaves it undefined, no engine library
# defines it, and a shell library defines it (strongly: inline and template copies are everyone's).
# It is declared when its name, without namespaces and parameters, is a function or variable the
# platform folder's headers declare, and any class it belongs to is one they declare.
set -euo pipefail
platform=$1
shift
engine=()
shell=()
into=engine
for arg in "$@"; do
  case $arg in
    --engine) into=engine ;;
    --shell) into=shell ;;
    *) if [[ $into == engine ]]; then engine+=("$arg"); else shell+=("$arg"); fi ;;
  esac
done
if [[ ! -d $platform || ${#engine[@]} -eq 0 || ${#shell[@]} -eq 0 ]]; then
  echo "usage: $0 <platform folder> --engine <library>... --shell <library>..." >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/nerra-symbols.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Demangled names, one a line; the library each shell definition comes from after a tab.
for lib in "${engine[@]}"; do
  nm -C -u "$lib" 2>/dev/null | sed 's/^ *U //'
done | sort -u >"$work/engine-undefined"
for lib in "${engine[@]}"; do
  nm -C -g --defined-only "$lib" 2>/dev/null | sed -n 's/^[0-9a-f]* [A-Za-z] //p'
done | sort -u >"$work/engine-defined"
for lib in "${shell[@]}"; do
  nm -C -g --defined-only "$lib" 2>/dev/null | sed -n "s|^[0-9a-f]* [TDBR] \\(.*\\)|\\1\t$(basename "$lib")|p"
done | sort -t $'\t' -k1,1 -u >"$work/shell-defined"
cut -f1 "$work/shell-defined" | comm -12 - "$work/engine-undefined" | comm -23 - "$work/engine-defined" >"$work/taken"

# What the platform headers declare: names called or declared with a parameter list, extern variables,
# classes and namespaces (comments dropped first).
headers=$(find "$platform" -name '*.h' -o -name '*.hpp' | sort)
if [[ -z $headers ]]; then
  echo "No headers in $platform" >&2
  exit 2
fi
# shellcheck disable=SC2086
sed -e 's|//.*$||' $headers >"$work/declarations"
{
  grep -oE '[A-Za-z_][A-Za-z0-9_]*[[:space:]]*\(' "$work/declarations" | sed -E 's/[[:space:]]*\($//' | sed 's/^/function /'
  { grep -E '^[[:space:]]*extern[[:space:]]' "$work/declarations" || true; } |
    { grep -oE '[A-Za-z_][A-Za-z0-9_]*[[:space:]]*(\[[^]]*\])?[[:space:]]*;' || true; } |
    sed -E 's/[[:space:]]*(\[[^]]*\])?[[:space:]]*;$//' | sed 's/^/function /'
  { grep -oE '\b(class|struct)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*' "$work/declarations" || true; } | awk '{print "class " $2}'
  { grep -oE '\bnamespace[[:space:]]+[A-Za-z_][A-Za-z0-9_]*' "$work/declarations" || true; } | awk '{print "namespace " $2}'
} | sort -u >"$work/declared"

# Each taken symbol against the declarations; the ones the platform does not declare, with their library.
awk -F '\t' -v declared="$work/declared" -v shell="$work/shell-defined" '
  BEGIN {
    while ((getline line < declared) > 0) { split(line, p, " "); kind[p[2]] = kind[p[2]] " " p[1] }
    while ((getline line < shell) > 0) { split(line, p, "\t"); from[p[1]] = p[2] }
  }
  function has(name, what) { return index(kind[name] " ", " " what " ") > 0 }
  {
    symbol = $0
    name = symbol
    sub(/^(typeinfo name for|typeinfo for|vtable for|VTT for|guard variable for|non-virtual thunk to) /, "", name)
    gsub(/\[abi:[a-z0-9]+\]/, "", name)
    # Template arguments, innermost first, then the parameter list and what follows it.
    while (gsub(/<[^<>]*>/, "", name)) {}
    sub(/\(.*$/, "", name)
    n = split(name, parts, "::")
    ok = n > 0 && (has(parts[n], "function") || has(parts[n], "class"))
    for (i = 1; i < n && ok; ++i)
      ok = has(parts[i], "class") || has(parts[i], "namespace")
    if (!ok)
      printf "  %s (from %s)\n", symbol, from[symbol]
  }' "$work/taken" >"$work/offenders"

count=$(wc -l <"$work/taken")
if [[ -s $work/offenders ]]; then
  echo "The engine takes from the shell what $platform does not declare:"
  cat "$work/offenders"
  exit 1
fi
echo "The engine takes $count symbols from the shell, each declared in $platform"
