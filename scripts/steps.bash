# Sourced by the scripts that build and test: each step prints a line or two of what it does
# (configuring, building N of M, testing N of M) instead of the tools' screens of output, which
# go to a log file per step in $MS_LOG_DIR. A step that fails is named, and its output is shown
# (a build's failing commands, a test run's failed tests), and the script stops with its status.
# MS_VERBOSE=1 shows every tool's whole output instead.

: "${MS_LOG_DIR:=${TMPDIR:-/tmp}/ms-logs-$$}"
mkdir -p "$MS_LOG_DIR"

# Whether to redraw one progress line in place (a terminal) or print a line now and then (a log).
if [ -t 2 ]; then ms_tty=true; else ms_tty=false; fi

ms_log_name() { # <title> -> the log file of a step
  local slug=${1//[^A-Za-z0-9]/-}
  echo "$MS_LOG_DIR/$(date +%H%M%S)-${slug:0:60}.log"
}

# Reads a tool's output, keeps it in the log, and shows "<title>: N of M" from the lines that
# count (ninja's "[N/M]", ctest's "N/M Test").
ms_progress() { # <title> <log>
  local title=$1 log=$2 line n m shown=-1 quarter
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || [[ $line =~ ^\ *([0-9]+)/([0-9]+)\ Test\ + ]]; then
      n=${BASH_REMATCH[1]}
      m=${BASH_REMATCH[2]}
      [ "$n" -gt 0 ] || continue
      if [ "$ms_tty" = true ]; then
        printf '\r%s: %d of %d' "$title" "$n" "$m" >&2
      else
        quarter=$((n * 4 / m))
        if [ "$quarter" -gt "$shown" ]; then
          shown=$quarter
          printf '%s: %d of %d\n' "$title" "$n" "$m" >&2
        fi
      fi
    fi
  done
  [ "$ms_tty" = false ] || printf '\r\033[K' >&2
}

# ms_step <title> <command...>: runs a step quietly; on failure shows what went wrong and exits.
# MS_STEP_SHOW (a function name) picks the lines of the log worth showing; all of it otherwise.
ms_step() {
  local title=$1
  shift
  if [ "${MS_VERBOSE:-0}" = 1 ]; then
    echo "== $title" >&2
    "$@"
    return
  fi
  local log start cpu status=0
  log=$(ms_log_name "$title")
  : >"$log"
  start=$SECONDS
  ms_cpu_now
  cpu=$ms_cpu
  [ "$ms_tty" = true ] || echo "$title ..." >&2
  ms_last_log=$log
  { "$@" </dev/null 2>&1 || echo "$?" >"$log.status"; } | ms_progress "$title" "$log"
  [ ! -f "$log.status" ] || { status=$(cat "$log.status"); rm -f "$log.status"; }
  ms_cpu_now
  if [ "$status" -ne 0 ]; then
    {
      echo "FAILED: $title (exit status $status, after $((SECONDS - start)) s," \
        "$((ms_cpu - cpu)) s of processor time); its output (all of it in $log):"
      "${MS_STEP_SHOW:-ms_show_all}" "$log"
    } >&2
    exit "$status"
  fi
  echo "$title: done in $((SECONDS - start)) s ($((ms_cpu - cpu)) s of processor time)" >&2
}

ms_show_all() { tail -n 400 "$1"; }

# Sets ms_cpu to the processor seconds (user + system) this shell's finished children have used
# so far, from bash's `times`; it runs in this shell, as a subshell's `times` counts only its
# own. A step's share is the difference across it, so that a run says where its time went even
# on a machine busy with other work.
ms_cpu_now() {
  times >"$MS_LOG_DIR/.times"
  ms_cpu=$(tail -n 1 "$MS_LOG_DIR/.times" | awk '{
    s = 0
    for (i = 1; i <= NF; i++) { split($i, p, "m"); s += p[1] * 60 + p[2] }
    printf "%d", s
  }')
}

# ninja: each failed command and what it printed, without the lines of the steps that passed.
ms_show_build_failures() {
  if grep -q '^FAILED: ' "$1"; then
    awk '/^FAILED: /{on=1} /^\[[0-9]+\/[0-9]+\] /{on=0} on' "$1" | head -n 400
  else
    tail -n 100 "$1"
  fi
}

# ctest: the failed tests' output and the summary, without the lines of the tests that passed
# and, within a failed test program, without the cases that passed (a case's lines are held from
# its "[ RUN" until its end, and shown unless it ended "[       OK ]"). The test programs that
# passed only when run again are named before the summary.
ms_show_test_failures() {
  local retried
  retried=$(ms_retried "$1" | ms_retried_lines "$1")
  awk -v retried="$retried" '
    /^ *([0-9]+\/[0-9]+ )?Test +#/ { flush(); on = ($0 !~ / Passed +[0-9.]+ sec$/) }
    /% tests passed/ { flush(); on = 1; if (retried != "") print retried "\n" }
    !on { next }
    /^\[ RUN      \]/ { flush(); held = $0; holding = 1; next }
    holding && /^\[       OK \]/ { held = ""; holding = 0; next }
    holding { held = held "\n" $0; if (/^\[  FAILED  \]/) flush(); next }
    { print }
    function flush() { if (holding) print held; held = ""; holding = 0 }
    END { flush() }
  ' "$1" | tail -n 600
}

# ctest --repeat until-pass: the test programs whose first run failed and whose run again
# passed, one a line as "<name>: <what its first run did>" (its failed cases, the case it did not
# finish, or the crash after every case passed with the sanitizer's first line about it). Such a
# program is a fault seen once (a flaky test, or a rare fault of the code or its tools), which a
# passing run would otherwise hide.
ms_retried() { # <log>
  awk '
    function result_line() { return $0 ~ /^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: / }
    function finish() {
      if (cur != "") first[cur] = what()
      cur = ""
    }
    function what(  s) {
      if (cases != "") return "its first run failed " cases
      if (status ~ /\*\*\*Timeout/) s = "timed out"
      else if (status ~ /\*\*\*Exception: [A-Za-z]/)
        s = "ended with " substr(status, index(status, ": ") + 2)
      else if (status ~ /^Subprocess aborted/) s = "aborted"
      else s = "failed"
      if (open != "") s = s " in " open
      else if (passed) s = "passed every case, then " s
      return "its first run " s (note == "" ? "" : ": " note)
    }
    result_line() {
      finish()
      name = $0
      sub(/^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: /, "", name)
      sub(/ .*/, "", name)
      ok = ($0 ~ / Passed +[0-9.]+ sec$/)
      if (!(name in seen)) {
        seen[name] = 1
        order[++n] = name
        if (!ok) {
          cur = name
          status = $0
          sub(/^ *([0-9]+\/[0-9]+ )?Test +#[0-9]+: [^ ]+ \.*/, "", status)
          sub(/ +[0-9.]+ sec$/, "", status)
          cases = ""; open = ""; note = ""; passed = 0
        }
      } else if (ok && (name in first)) {
        again[name] = 1
      }
      next
    }
    /^ *Start +[0-9]+: / || /% tests passed/ { finish(); next }
    cur == "" { next }
    /^\[ RUN      \] / { open = $4; next }
    /^\[       OK \] / { open = ""; next }
    /^\[  PASSED  \] / { passed = 1; next }
    /^\[  FAILED  \] [0-9]+ tests?, listed below/ { next }
    /^\[  FAILED  \] / {
      c = $4
      sub(/,$/, "", c)
      open = ""
      if (index(" " cases ", ", " " c ", ") == 0) cases = cases (cases == "" ? "" : ", ") c
      next
    }
    note == "" && /Sanitizer|caught signal|runtime error/ {
      note = $0
      sub(/^==[0-9]+==/, "", note)
    }
    END {
      finish()
      for (i = 1; i <= n; i++) if (order[i] in again) print order[i] ": " first[order[i]]
    }
  ' "$1"
}

# The "<name>: <what>" lines of ms_retried on its input as a run says them, with the log that
# holds the first runs' output.
ms_retried_lines() { # <log>
  local lines
  mapfile -t lines
  [ ${#lines[@]} -gt 0 ] || return 0
  echo "PASSED ONLY WHEN RUN AGAIN (a fault seen once, to be found;" \
    "the first run's output is in $1):"
  printf '  %s\n' "${lines[@]}"
}

# ms_configure <dir> <cmake options...>: configures <dir> the first time, or again when options
# are given that differ from the ones it was configured with last (cmake keeps the others). A
# tree configured with another compiler (or by hand, not knowing with which) is configured afresh:
# cmake would delete its cache itself and configure again without the options given here, so
# that a tree meant for the sanitizers would be built without them.
ms_configure() {
  local dir=$1
  shift
  local stamp="$dir/.ms-configured-with" options="$*" before=""
  if [ -f "$dir/build.ninja" ]; then
    [ $# -gt 0 ] || return 0
    [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$options" ] || return 0
  fi
  [ ! -f "$stamp" ] || before=$(cat "$stamp")
  if [ -f "$dir/CMakeCache.txt" ] && [ "$(ms_compilers_in "$before")" != "$(ms_compilers_in "$options")" ]; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  ms_step "configuring $(basename "$dir")" cmake -S "$ms_top" -B "$dir" -G Ninja "$@"
  printf '%s' "$options" >"$stamp"
}

# The compilers named in a list of cmake options, if any.
ms_compilers_in() {
  grep -o -- '-DCMAKE_C\(XX\)\?_COMPILER=[^ ]*' <<<"$1" || true
}

# ms_build <dir> [targets...]: builds <dir> (every target, or those named).
ms_build() {
  local dir=$1
  shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  MS_STEP_SHOW=ms_show_build_failures ms_step "building $(basename "$dir")" \
    cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
}

# ms_ctest <title> <dir> <ctest options...>: runs tests in <dir>.
# The test programs that passed only when run again (ctest --repeat until-pass) are gathered in
# ms_retried_said, which ms_say_retried says at the run's end.
ms_retried_said=""
ms_ctest() {
  local title=$1 dir=$2 found
  shift 2
  MS_STEP_SHOW=ms_show_test_failures ms_step "$title" \
    ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" "$@"
  found=$(ms_retried "$ms_last_log" | ms_retried_lines "$ms_last_log")
  [ -z "$found" ] || ms_retried_said+="$found"$'\n'
}

# Says, as a run's last lines, the test programs that passed only when run again, with what their
# first run failed: a passing run must not hide a flaky test or a rare fault.
ms_say_retried() {
  printf '%s' "$ms_retried_said" >&2
}
