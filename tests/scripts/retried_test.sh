#!/usr/bin/env bash
# ms_ctest (scripts/steps.bash) on a small ctest project of its own, run again until it passes as
# scripts/test runs: the test programs that passed only when run again are named with what their
# first run failed (its cases, or the crash after every case passed), in a passing run's last
# lines and, in a failing run, before ctest's summary; a program that passed at once, or failed
# both times, is not among them.
set -euo pipefail
steps=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MS_LOG_DIR=$work/logs
# shellcheck disable=SC2034 # read by steps.bash
ms_top=$work
# shellcheck source=../../scripts/steps.bash source-path=SCRIPTDIR
source "$steps"

# A program that fails its first run only: it leaves a mark, and passes where it finds one.
once() { # <name> <what its first run prints>
  printf '#!/bin/sh\nif [ -e "%s/%s.ran" ]; then echo "[  PASSED  ] 1 test."; exit 0; fi\n' \
    "$work" "$1"
  printf 'touch "%s/%s.ran"\n' "$work" "$1"
  printf 'printf "%%s\\n" %s\nexit 1\n' "$2"
}
mkdir "$work/project"
once Flaky "'[ RUN      ] Box.Shown' '[  FAILED  ] Box.Shown (3 ms)' '[ RUN      ] Box.Closed' \
'[       OK ] Box.Closed (1 ms)' '[  FAILED  ] 1 test, listed below:' '[  FAILED  ] Box.Shown'" \
  >"$work/project/flaky.sh"
once AtExit "'[ RUN      ] Dlg.Opens' '[       OK ] Dlg.Opens (1 ms)' '[  PASSED  ] 1 test.' \
'Tracer caught signal 11: addr=0x10 pc=0x20 sp=0x30' '==42==LeakSanitizer has encountered a fatal error.'" \
  >"$work/project/atexit.sh"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(retried NONE)
enable_testing()
add_test(NAME Steady COMMAND true)
add_test(NAME Flaky COMMAND sh ${CMAKE_SOURCE_DIR}/flaky.sh)
add_test(NAME AtExit COMMAND sh ${CMAKE_SOURCE_DIR}/atexit.sh)
add_test(NAME Broken COMMAND sh -c "echo '[  FAILED  ] Broken.Always (1 ms)'; exit 1")
CMAKE
cmake -S "$work/project" -B "$work/build" >/dev/null

failed=0
check() { # <what> <expected> <got>
  if [ "$2" != "$3" ]; then
    printf 'FAILED: %s:\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3"
    failed=1
  fi
}
named='  Flaky: its first run failed Box.Shown
  AtExit: its first run passed every case, then failed: Tracer caught signal 11: addr=0x10 pc=0x20 sp=0x30'

ms_ctest "testing" "$work/build" -E Broken --repeat until-pass:2 2>"$work/out"
said=$(ms_say_retried 2>&1)
check "a passing run's last lines" "$named" "$(tail -n +2 <<<"$said" | sort -r)"
[[ $(head -n 1 <<<"$said") == "PASSED ONLY WHEN RUN AGAIN "*"$MS_LOG_DIR/"* ]] ||
  check "a passing run's heading, naming the log" "PASSED ONLY WHEN RUN AGAIN ... $MS_LOG_DIR/..." "$said"

rm -f "$work"/*.ran
status=0
(ms_ctest "testing" "$work/build" --repeat until-pass:2) 2>"$work/out" || status=$?
check "a failing run's status" 8 "$status"
check "a failing run's programs that passed when run again, before ctest's summary" "$named" \
  "$(sed -n '/^PASSED ONLY WHEN RUN AGAIN/,/^$/p' "$work/out" | sed '1d;$d' | sort -r)"
check "a failing run's end: ctest's summary after them" "PASSED ONLY WHEN RUN AGAIN
% tests passed
The following tests FAILED:
4 - Broken (Failed)" "$(grep -o 'PASSED ONLY WHEN RUN AGAIN\|% tests passed\|The following.*\|[0-9] - .*' "$work/out")"
exit $failed
