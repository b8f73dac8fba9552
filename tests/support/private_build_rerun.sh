#!/usr/bin/env bash
# private_build_rerun.sh <build program folder> <test program> <gtest filter> [<program> <filter>]...
# Runs test cases that rerun themselves as an unprivileged user from a build lying in a folder
# others cannot enter, as a checkout in root's home does: each test program and the build's
# program folder are linked (or copied) into a fresh private folder (mode 700) and run there.
# Only root can run such a rerun; another user skips (exit 77).
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "not root: nothing to rerun"; exit 77; }
bin=$1
shift
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
chmod 700 "$private"
mkdir -p "$private/build/tests"
cp -rl "$bin" "$private/build/bin" 2>/dev/null || cp -r "$bin" "$private/build/bin"
export MS_TEST_BUILD_PROGRAM_DIR=$private/build/bin
# The sanitizers' suppression files lie in the private folder too, as a checkout's do.
private_suppressions() { # <variable> <options>: the options with their files copied in
  local var=$1 out="" opt n=0
  local -a parts
  IFS=: read -ra parts <<<"$2"
  for opt in "${parts[@]}"; do
    if [[ $opt == suppressions=* && -f ${opt#suppressions=} ]]; then
      n=$((n + 1))
      cp "${opt#suppressions=}" "$private/$var-$n.supp"
      opt="suppressions=$private/$var-$n.supp"
    fi
    out+="${out:+:}$opt"
  done
  echo "$out"
}
for var in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
  [ -z "${!var:-}" ] || export "$var=$(private_suppressions "$var" "${!var}")"
done
status=0
while [ $# -ge 2 ]; do
  program=$private/build/tests/$(basename "$1")
  ln "$1" "$program" 2>/dev/null || cp "$1" "$program"
  echo "== $(basename "$1") --gtest_filter=$2 in $private (mode $(stat -c %a "$private"))"
  out=$(cd "$private/build/tests" && "$program" --gtest_filter="$2" 2>&1) || status=1
  echo "$out"
  # A filter that matched nothing would pass without running anything.
  grep -q '^\[  PASSED  \] [1-9]' <<<"$out" || status=1
  shift 2
done
exit $status
