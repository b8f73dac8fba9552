#!/usr/bin/env bash
# A soak of either program, live for `minutes` with an F2 every `f2` seconds: every 30 s one
# line of its resident memory, open descriptors and threads (from /proc) and the frames its
# live view showed per second over those 30 s (counted off the X server by
# bench/shell/FrameProbe.cpp, which also presses the F2s), and the stills written so far; then
# a summary of the samples after the first 5 minutes (how far memory moved, whether descriptors
# and threads held, the slowest and fastest live view). A leak shows as memory that keeps
# growing after the warm-up; a live view falling behind as frames per second below the camera's.
#   xvfb-run -a -s "-screen 0 1600x1200x24" bench/shell/soak.sh <build dir> tessary|wavenor \
#     [minutes = 30] [f2 every s = 3]
# Tessary runs on its built-in test camera (30 frames a second), Wavenor on the test camera
# (tests/wifi/test_camera.py, 640 x 480 at 10 frames a second, on 127.0.0.1 only), each in a
# throwaway home and program folder. Build with -DMS_BENCH=ON -DCMAKE_BUILD_TYPE=Release (a
# sanitizer build soaks too, slower). Samples go to stdout as they come.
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

case $program in
tessary)
  export MS_SYNTHETIC_CAMERA=1
  # No calibration reminder over the window: F2 must reach the main window.
  printf '[SOFTWARE]\n[SOFTWARE\\varazizuziVe]\n[SOFTWARE\\varazizuziVe\\LanguageID]\n%s\n' \
    '"sys_date"=dword:00000000' >"$HOME/.config/microscope/registry.txt"
  "$build/bin/Tessary" >"$work/app.log" 2>&1 &
  app=$!
  sleep 6 # the window is up and the preview runs
  ;;
wavenor)
  cp "$top"/res/art/wavenor/video.png "$MS_PROGRAM_DIR"/
  python3 "$top/tests/wifi/test_camera.py" --width 640 --height 480 \
    --lifetime $((minutes * 60 + 120)) --ready-file "$work/ready.json" >/dev/null &
  camera=$!
  while [ ! -f "$work/ready.json" ]; do sleep 0.1; done
  port() { python3 -c "import json;print(json.load(open('$work/ready.json'))['$1'])"; }
  export WAVENOR_CAMERA_ADDRESS=127.0.0.1 WAVENOR_STREAM_PORT=$(port stream_port) \
    WAVENOR_HTTP_PORT=$(port http_port)
  "$build/bin/Wavenor" >"$work/app.log" 2>&1 &
  app=$!
  sleep 4
  window=$(xdotool search --onlyvisible --name '^Wavenor$' | head -1)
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
echo "t_s rss_mb fds threads fps stills"
: >"$work/samples"
samples=$((minutes * 2))
for ((i = 1; i <= samples; ++i)); do
  # 30 s of the live view with the F2s, then the process as it is at the end of them.
  shown=$("$probe" "$app" 30 100000 $((f2 * 1000)) 2>/dev/null) || {
    echo "the program ended (or showed no window) after $(((i - 1) * 30)) s" >&2
    exit 1
  }
  line="$((i * 30)) $(echo "scale=1; $(field $app VmRSS) / 1024" | bc) \
$(ls "/proc/$app/fd" | wc -l) $(field $app Threads) \
$(echo "scale=1; $(value "$shown" frames) / 30" | bc) $(stills)"
  echo "$line" | tee -a "$work/samples"
done

# After the warm-up (the first 5 minutes, or the last half of a shorter soak).
from=$((samples > 10 ? 300 : samples * 15))
awk -v from="$from" '
  $1 > from {
    if (!n++) { rss0 = $2; lo = hi = $2; fd0 = $3; fdlo = fdhi = $3; th0 = $4; thlo = thhi = $4;
                fpslo = fpshi = $5 }
    if ($2 < lo) lo = $2; if ($2 > hi) hi = $2
    if ($3 < fdlo) fdlo = $3; if ($3 > fdhi) fdhi = $3
    if ($4 < thlo) thlo = $4; if ($4 > thhi) thhi = $4
    if ($5 < fpslo) fpslo = $5; if ($5 > fpshi) fpshi = $5
    last = $2; stills = $6
  }
  END {
    if (!n) { print "no samples after the warm-up"; exit }
    printf "after %d s: resident %.1f MB at first, %.1f MB at last, range %.1f MB;", from, rss0, last, hi - lo
    printf " descriptors %d..%d; threads %d..%d;", fdlo, fdhi, thlo, thhi
    printf " live view %.1f..%.1f frames a second; %d stills\n", fpslo, fpshi, stills
  }' "$work/samples"
