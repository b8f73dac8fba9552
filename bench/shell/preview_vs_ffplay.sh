#!/usr/bin/env bash
# Tessary's preview against ffplay, both running at once, each on an X server of its own (two
# Xvfb started here), so that each program's share of the X server's CPU is all of its server's
# and neither window can cover the other:
#  - CPU per shown frame, of the program alone and with its X server: Tessary with the built-in
#    test camera (1600 x 1200 at 30 fps into the 640 x 480 preview) and ffplay making a
#    1600 x 1200 30 fps picture with a generator of its own (lavfi, inside ffplay: no pipe, no
#    second process) shown in a 640 x 480 window with SDL's software renderer; frames counted
#    off each screen and CPU read from /proc by bench/frame_probe over the same `seconds`;
#  - the delay from making a frame to the screen, read off the screen: both pictures carry a
#    red bar whose place tells the wall-clock time the frame was made (the test camera's
#    MS_SYNTHETIC_STAMP; an overlay over ffplay's generated picture). The overlay costs ffplay a
#    copy of each frame (1600 x 1200 x 4 bytes) that Tessary's camera, which draws its marks into
#    its own frame, does not pay; without it ffplay's generator hands on one picture by
#    reference, and ffplay then falls behind (13 of 30 frames a second at 50 ms of CPU each).
#  - F2 every second: the preview's longest gap near a press against the longest away from the
#    presses in the same run, and the time from the key to the still complete in the picture
#    folder and listed in the strip, and from the still's frame shown to the still
#    listed; in an empty folder and among 10,000 stills. Each press comes 3 ms later in the
#    camera's frame interval than the one before (MS_BENCH_F2_STEP), so that a run's presses
#    wait for their frame from nothing to a whole frame interval, not all alike.
# Each part runs `rounds` times, the programs started anew each round; ffplay is given 6 s to map
# its window (a loaded machine may need more: a round without a window says so).
#   [MS_BENCH_DISPLAY=n] [MS_BENCH_DETAILS=1] [MS_BENCH_PARTS="side f2"] [MS_BENCH_F2_STEP=ms] \
#     bench/shell/preview_vs_ffplay.sh <build dir> [seconds = 20] [rounds = 3]
# MS_BENCH_DISPLAY: the first X display number tried (default 100); MS_BENCH_DETAILS=1: every
# press, long gap and still of the F2 part; MS_BENCH_PARTS: "side", "f2" or both.
# Build with -DMS_BENCH=ON -DCMAKE_BUILD_TYPE=Release; ffplay is a yardstick, not a dependency.
# Needs Xvfb; openbox, when installed, manages Tessary's screen as an operator's would.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-20}
rounds=${3:-3}
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
probe=$build/bench/frame_probe

# shellcheck source=../common/x_server.bash source-path=SCRIPTDIR
source "$(dirname "$0")/../common/x_server.bash"
start_server 1280x800x24
tessary_display=$display tessary_server=$server
if command -v openbox >/dev/null; then
  DISPLAY=$tessary_display openbox >/dev/null 2>&1 &
  pids+=($!)
fi
start_server 1024x768x24
ffplay_display=$display ffplay_server=$server

# A runtime folder of its own: a Tessary running elsewhere on the machine holds the one in /tmp.
export MS_SYNTHETIC_CAMERA=1 HOME=$work/home MS_PROGRAM_DIR=$work/program \
  XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME/.config/microscope" "$MS_PROGRAM_DIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No calibration reminder over the window: F2 must reach the main window.
printf '[SOFTWARE]\n[SOFTWARE\\varazizuziVe]\n[SOFTWARE\\varazizuziVe\\LanguageID]\n%s\n' \
  '"sys_date"=dword:00000000' >"$HOME/.config/microscope/registry.txt"
pictures="$HOME/Documents/Tessary files/Picture"
# Where the preview and the thumbnail strip lie in Tessary's window.
tessary_picture=98,49,640,480
tessary_strip=97,530,642,115

start_tessary() { # [stamp = 0]
  DISPLAY=$tessary_display MS_SYNTHETIC_STAMP=${1:-0} "$build/bin/Tessary" >/dev/null 2>&1 &
  app=$!
  pids+=("$app")
}
# Lean: SDL's software renderer on the window's own framebuffer (no GL), the frame shrunk to the
# window with nearest sampling before it reaches SDL, one decoding thread. The generator makes
# one still picture and the stamp's bar; the bar goes over a copy of the picture.
start_ffplay() {
  local picture="color=c=0x285040:size=1600x1200:rate=30,format=bgra"
  picture+=",settb=1/1000,setpts=RTCTIME/1000[bg];"
  picture+="color=c=red:size=40x50:rate=30,format=bgra,settb=1/1000,setpts=RTCTIME/1000[bar];"
  picture+="[bg][bar]overlay=x='mod(t*1000,1560)':y=900:eval=frame:format=rgb,"
  picture+="setpts=N*1000/30"
  DISPLAY=$ffplay_display SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    ffplay -loglevel quiet -window_title ffplay -x 640 -y 480 -left 0 -top 0 -threads 1 \
    -f lavfi -i "$picture" -vf scale=640:480:flags=neighbor >/dev/null 2>&1 &
  player=$!
  pids+=("$player")
}
value() { tr ' ' '\n' <<<"$1" | grep -A1 -x "$2" | tail -1; }
ratio() { echo "scale=2; $1 / $2" | bc; }
stop() {
  kill "$@" 2>/dev/null || true
  wait "$@" 2>/dev/null || true
}

# Side by side, stamped.
parts=${MS_BENCH_PARTS:-side f2}
for ((round = 1; round <= rounds; ++round)); do
  [[ " $parts " == *" side "* ]] || break
  start_tessary 1
  start_ffplay
  sleep 6 # both show frames
  DISPLAY=$tessary_display "$probe" "$app" "$seconds" 100000 0 --xserver "$tessary_server" \
    --picture "$tessary_picture" --stamp 1600 >"$work/tessary" 2>"$work/tessary.err" &
  first=$!
  DISPLAY=$ffplay_display "$probe" "$player" "$seconds" 100000 0 --xserver "$ffplay_server" \
    --picture 0,0,640,480 --stamp 1600 >"$work/ffplay" 2>"$work/ffplay.err" ||
    cat "$work/ffplay.err" >&2
  wait $first || cat "$work/tessary.err" >&2
  t=$(cat "$work/tessary") f=$(cat "$work/ffplay")
  echo "round $round"
  echo "  Tessary: $t"
  echo "  ffplay:  $f"
  if [ -n "$t" ] && [ -n "$f" ]; then
    echo "  CPU per shown frame, Tessary / ffplay: program $(ratio "$(value "$t" \
      cpu_per_frame_ms)" "$(value "$f" cpu_per_frame_ms)"), with its X server $(ratio \
      "$(value "$t" cpu_per_frame_with_x_ms)" "$(value "$f" cpu_per_frame_with_x_ms)")"
  fi
  stop "$app" "$player"
done

# F2 every second, Tessary alone: the gaps near and away from the presses, and each still's
# way to the folder and the strip.
f2_round() {
  start_tessary
  sleep 6
  mkdir -p "$pictures"
  DISPLAY=$tessary_display "$probe" "$app" "$seconds" 100000 1000 --stills "$pictures" \
    --strip "$tessary_strip" --f2-step "${MS_BENCH_F2_STEP:-3}" 2>"$work/f2.err"
  # MS_BENCH_DETAILS=1: each press, long gap and still, for a look.
  [ "${MS_BENCH_DETAILS:-0}" = 1 ] && sed 's/^/    /' "$work/f2.err" >&2
  stop "$app"
}
[[ " $parts " == *" f2 "* ]] || exit 0
for ((round = 1; round <= rounds; ++round)); do
  rm -rf "$pictures"
  echo "F2, empty picture folder, round $round: $(f2_round)"
done
for ((round = 1; round <= rounds; ++round)); do
  rm -rf "$pictures"
  mkdir -p "$pictures"
  for ((i = 1; i <= 10000; ++i)); do
    printf '%s/Still_2024-01-01_100000_N%04d.jpg\0' "$pictures" "$i"
  done | xargs -0 touch
  echo "F2, 10,000 stills in the folder, round $round: $(f2_round)"
done
