#!/usr/bin/env bash
# A soak of either program, live for `minutes` with an F2 every `f2` seconds: every 30 s one
# line of its resident memory, open descriptors and threads (from /proc), the frames its live
# view showed per second over those 30 s and its longest gap between two (counted off the X
# server by bench/shell/FrameProbe.cpp, which also presses the F2s), the stills written so far
# and the machine's load; then a summary of the samples after the first 5 minutes (how far
# memory moved, and by how much a still, whether descriptors and threads held, the slowest and
# fastest live view). A leak shows as memory that keeps growing after the warm-up; a live view
# falling behind as frames per second below the camera's.
#   xvfb-run -a -s "-screen 0 1600x1200x24" bench/shell/soak.sh <build dir> tessary|wavenor \
#     [minutes = 30] [f2 every s = 3]
# Tessary runs on its built-in test camera (30 frames a second), Wavenor on the test camera
# (tests/wifi/test_camera.py, 640 x 480 at 10 frames a second, on 127.0.0.1 only), each in a
# throwaway home and program folder. Build with -DMS_BENCH=ON -DCMAKE_BUILD_TYPE=Release (a
# sanitizer build soaks too, slower, with the sanitizer options README gives for a run on X).
# Samples go to stdout as they come. Edit no copy of this script that is running: bash reads it
# as it goes.
#
# The resident memory is shown whole, then its anonymous part (the program's heap, stacks and
# buffers) and its part mapped from files (libraries, fonts): the latter rises and falls with
# what else the machine reads, as the kernel drops and reads back pages of mapped files that
# were not used lately, so a leak is judged by the anonymous part. That part grows by what the
# strip's list of one more still holds (about half a kB), and it may step up once in a while by
# up to a still's passing buffers (a composed 1600 x 1200 still and its encoder's copy, 13 MB)
# where the allocator keeps freed pages of them; neither is a leak. What holds the memory is
# told by a run under a heap profiler: with MS_SOAK_WRAP the program runs under that command,
# e.g. MS_SOAK_WRAP="heaptrack -o /tmp/soak" (the figures then include the wrapper's own).
set -euo pipefail
build=$(cd "$1" && pwd)
program=$2
minutes=${3:-30}
f2=${4:-3}
top=$(cd "$(dirname "$0")/../.." && pwd)
probe=$build/bench/frame_probe
work=$(mktemp -d)
app='' camera=''
trap 'kill $app $camera 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
# A runtime folder of its own too: the single-instance lock of another run lives in the shared one.
export HOME=$work/home MS_PROGRAM_DIR=$work/program XDG_RUNTIME_DIR=$work/runtime
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME/.config/microscope" "$MS_PROGRAM_DIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Starts the program, under $MS_SOAK_WRAP when set; $app is the program's own process.
launch() {
  local exe=$build/bin/$1
  # shellcheck disable=SC2086 # the wrapper's words
  ${MS_SOAK_WRAP:-} "$exe" >"$work/app.log" 2>&1 &
  app=$!
  [ -n "${MS_SOAK_WRAP:-}" ] || return 0
  # A wrapper that runs the program as its child (heaptrack), or that becomes it (exec).
  local wrapper=$app child
  for _ in $(seq 100); do
    child=$(pgrep -n -P "$wrapper" -f "^$exe" || true)
    [ -n "$child" ] && { app=$child; return 0; }
    [ "$(readlink "/proc/$wrapper/exe" 2>/dev/null)" = "$exe" ] && return 0
    sleep 0.1
  done
}

# The program's own visible windows named as `$1` says. --all: xdotool matches a window by any
# one of the conditions otherwise, so any window of another process on a shared display would
# do.
own_windows() { xdotool search --all --onlyvisible --pid "$app" --name "$1" 2>/dev/null; }

# Waits (a minute at most: a wrapper slows the start) until the program shows a window.
shown() {
  for _ in $(seq 600); do
    own_windows . >/dev/null && return 0
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  echo "the program showed no window" >&2
  exit 1
}

case $program in
tessary)
  export MS_SYNTHETIC_CAMERA=1
  # No calibration reminder over the window: F2 must reach the main window.
  printf '[SOFTWARE]\n[SOFTWARE\\varazizuziVe]\n[SOFTWARE\\varazizuziVe\\LanguageID]\n%s\n' \
    '"sys_date"=dword:00000000' >"$HOME/.config/microscope/registry.txt"
  launch Tessary
  shown
  sleep 3 # the preview runs
  ;;
wavenor)
  cp "$top"/res/art/wavenor/video.png "$MS_PROGRAM_DIR"/
  python3 "$top/tests/wifi/test_camera.py" --width 640 --height 480 \
    --lifetime $((minutes * 60 + 120)) --ready-file "$work/ready.json" >/dev/null &
  camera=$!
  while [ ! -f "$work/ready.json" ]; do sleep 0.1; done
  port() { python3 -c "import json;print(json.load(open('$work/ready.json'))['$1'])"; }
  WAVENOR_STREAM_PORT=$(port stream_port)
  WAVENOR_HTTP_PORT=$(port http_port)
  export WAVENOR_CAMERA_ADDRESS=127.0.0.1 WAVENOR_STREAM_PORT WAVENOR_HTTP_PORT
  launch Wavenor
  shown
  sleep 1
  window=$(own_windows '^Wavenor$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 15)) $((Y + 38)) click 1 # Preview, under the menu bar
  sleep 4 # the stream runs
  ;;
*)
  echo "usage: $0 <build dir> tessary|wavenor [minutes] [f2 every s]" >&2
  exit 2
  ;;
esac
touch "$work/start"

field() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }
value() { tr ' ' '\n' <<<"$1" | grep -A1 -x "$2" | tail -1; }
# Tessary writes its stills under the home, Wavenor beside itself (the program folder).
stills() { find "$HOME" "$MS_PROGRAM_DIR" -type f \( -iname '*.jpg' -o -iname '*.bmp' -o \
  -iname '*.png' \) -size +0 -newer "$work/start" | wc -l; }
mb() { echo "scale=2; $(field "$app" "$1") / 1024" | bc; }
# rss, anon and file: resident memory, its anonymous part and its part mapped from files (MB);
# fps and gap: the live view's frames shown per second and its longest gap between two (ms);
# load: the machine's load average over the last minute (a live view slowed by other work).
echo "t_s rss_mb anon_mb file_mb fds threads fps gap_ms stills load"
: >"$work/samples"
samples=$((minutes * 2))
for ((i = 1; i <= samples; ++i)); do
  # 30 s of the live view with the F2s, then the process as it is at the end of them.
  shown=$("$probe" "$app" 30 100000 $((f2 * 1000)) 2>/dev/null) || {
    echo "the program ended (or showed no window) after $(((i - 1) * 30)) s" >&2
    exit 1
  }
  line="$((i * 30)) $(mb VmRSS) $(mb RssAnon) $(mb RssFile)"
  line+=" $(ls "/proc/$app/fd" | wc -l) $(field "$app" Threads)"
  line+=" $(echo "scale=1; $(value "$shown" frames) / 30" | bc)"
  line+=" $(value "$shown" longest_gap_ms | cut -d. -f1) $(stills) $(cut -d' ' -f1 /proc/loadavg)"
  echo "$line" | tee -a "$work/samples"
done

# After the warm-up (the first 5 minutes, or the last half of a shorter soak): memory at the
# first and last sample, its least and most, and the anonymous part's change per still taken
# meanwhile (what the strip's list of one more still costs, or a leak per still).
from=$((samples > 10 ? 300 : samples * 15))
awk -v from="$from" '
  function span(c) { if (!(c in lo) || $c < lo[c]) lo[c] = $c; if (!(c in hi) || $c > hi[c]) hi[c] = $c }
  $1 > from {
    if (!n++) { first = $0; split(first, f) }
    for (c = 2; c <= 10; ++c) span(c)
    split($0, l)
  }
  END {
    if (!n) { print "no samples after the warm-up"; exit }
    printf "after %d s (%d samples):\n", from, n
    printf "  resident %.1f MB at first, %.1f at last, %.1f..%.1f (range %.1f MB)\n", f[2], l[2], lo[2], hi[2], hi[2] - lo[2]
    printf "  anonymous %.1f MB at first, %.1f at last, %.1f..%.1f (range %.1f MB)", f[3], l[3], lo[3], hi[3], hi[3] - lo[3]
    if (l[9] > f[9]) printf ", %.2f KB a still over %d stills", (l[3] - f[3]) * 1024 / (l[9] - f[9]), l[9] - f[9]
    printf "\n  from files %.1f..%.1f MB\n", lo[4], hi[4]
    printf "  descriptors %d..%d, threads %d..%d\n", lo[5], hi[5], lo[6], hi[6]
    printf "  live view %.1f..%.1f frames a second, longest gap %d ms; load %.1f..%.1f\n", lo[7], hi[7], hi[8], lo[10], hi[10]
  }' "$work/samples"
