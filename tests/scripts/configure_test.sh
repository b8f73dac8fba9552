#!/usr/bin/env bash
# ms_configure (scripts/steps.bash) against a stand-in for cmake that records whether it found a
# cache: a tree is configured afresh only when the compiler changes (or was not known), kept
# otherwise, and not configured again for the options it has.
set -euo pipefail
steps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MS_LOG_DIR=$work/logs
# shellcheck disable=SC2034 # read by steps.bash
ms_top=$work
# shellcheck source=../../scripts/steps.bash source-path=SCRIPTDIR
source "$steps"
dir=$work/tree
calls=$work/calls

# shellcheck disable=SC2317 # called by ms_configure
cmake() { # records "fresh" or "kept", and leaves a configured tree
  if [ -f "$dir/CMakeCache.txt" ]; then echo kept >>"$calls"; else echo fresh >>"$calls"; fi
  mkdir -p "$dir"
  : >"$dir/CMakeCache.txt"
  : >"$dir/build.ninja"
}

failed=0
expect() { # <what> <calls expected since the last check>
  local got
  got=""
  [ ! -f "$calls" ] || got=$(tr '\n' ' ' <"$calls")
  rm -f "$calls"
  if [ "$got" != "$2" ]; then
    echo "FAILED: $1: cmake calls '$got', expected '$2'"
    failed=1
  fi
}

ms_configure "$dir" -DA=1 2>/dev/null
expect "a new tree" "fresh "
ms_configure "$dir" -DA=1 2>/dev/null
expect "the same options" ""
ms_configure "$dir" -DA=2 2>/dev/null
expect "another option, the same (default) compiler" "kept "
ms_configure "$dir" -DA=2 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ 2>/dev/null
expect "another compiler" "fresh "
ms_configure "$dir" -DA=3 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ 2>/dev/null
expect "another option, the same compiler" "kept "
rm "$dir/.ms-configured-with"
ms_configure "$dir" -DA=3 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ 2>/dev/null
expect "a tree configured by hand, with a compiler asked for" "fresh "
exit $failed
