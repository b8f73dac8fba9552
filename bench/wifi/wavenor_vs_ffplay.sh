#!/usr/bin/env bash
# Wavenor's live view against ffplay on the same motion-JPEG stream, each program alone on the
# X server in turn (rounds interleaved), so that the X server's CPU over a round is that
# program's share of it:
#   xvfb-run -a -s "-screen 0 1600x1200x24" bench/wifi/wavenor_vs_ffplay.sh <build dir> \
#     [seconds = 20] [rounds = 2] [source = ffmpeg|camera] [size = 1280x1024] [fps = 30]
# source "ffmpeg": ffmpeg's own server (testsrc2, -re, a fresh one per round: it serves one
# client); "camera": the project's test camera. ffplay reads the URL itself (no pipe from
# another process), with its low-delay flags, SDL's software renderer and a 640 x 480 window,
# the size of Wavenor's video area. Frames shown are counted off the X server for both
# (bench/shell/FrameProbe.cpp, DAMAGE); per round it prints the frames shown, the program's
# CPU, the X server's CPU, the CPU per shown frame of both together, and the program's
# resident memory at the end. Build with -DMS_BENCH=ON -DCMAKE_BUILD_TYPE=Release.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-20}
rounds=${3:-2}
source=${4:-ffmpeg}
size=${5:-1280x1024}
fps=${6:-30}
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
app='' server=''
stop() { for p in $app $server; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; app='' server=''; }
trap 'stop; rm -rf "$work"' EXIT
probe=$build/bench/frame_probe
display=${DISPLAY#:}
xserver=$(tr -d ' ' <"/tmp/.X${display%%.*}-lock")
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
tick=$(getconf CLK_TCK)
port=$((20000 + RANDOM % 20000))

serve() {
  port=$((port + 1))
  if [ "$source" = camera ]; then
    rm -f "$work/ready.json"
    python3 "$top/tests/wifi/test_camera.py" --width "${size%x*}" --height "${size#*x}" \
      --fps "$fps" --stream-port "$port" --http-port $((port + 1000)) --lifetime 600 \
      --ready-file "$work/ready.json" >/dev/null &
    server=$!
    while [ ! -f "$work/ready.json" ]; do sleep 0.1; done
  else
    ffmpeg -loglevel quiet -re -f lavfi -i "testsrc2=size=$size:rate=$fps" -f mpjpeg \
      -listen 1 "http://127.0.0.1:$port/" >/dev/null 2>&1 &
    server=$!
    sleep 1
  fi
}

wavenor() {
  rm -rf "$work/home" "$work/program"
  mkdir -p "$work/home" "$work/program"
  cp "$top/res/art/wavenor/video.png" "$work/program/"
  HOME=$work/home MS_PROGRAM_DIR=$work/program WAVENOR_CAMERA_ADDRESS=127.0.0.1 \
    WAVENOR_STREAM_PORT=$port WAVENOR_HTTP_PORT=$((port + 1000)) \
    "$build/bin/Wavenor" >/dev/null 2>&1 &
  app=$!
  local window=''
  while [ -z "$window" ]; do
    sleep 0.2
    window=$(xdotool search --onlyvisible --pid "$app" --name '^Wavenor$' 2>/dev/null | head -1 || true)
  done
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 15)) $((Y + 17)) click 1 # Preview, the first tool-bar button
}

ffplayer() {
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 ffplay -loglevel quiet \
    -window_title ffplay -x 640 -y 480 -left 0 -top 0 -fflags nobuffer -flags low_delay \
    -framedrop -probesize 32 -analyzeduration 0 -sync ext -f mpjpeg \
    "http://127.0.0.1:$port/" >/dev/null 2>&1 &
  app=$!
}

for ((round = 1; round <= rounds; ++round)); do
  for program in wavenor ffplayer; do
    serve
    $program
    sleep 6 # the stream shows
    x0=$(cpu "$xserver")
    result=$("$probe" "$app" "$seconds" 100000)
    x1=$(cpu "$xserver")
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$app/status")
    frames=$(echo "$result" | awk '{print $2}')
    cpu_ms=$(echo "$result" | awk '{print $4}')
    x_ms=$(echo "($x1 - $x0) * 1000 / $tick" | bc)
    echo "round $round ${program%er}: $result x_cpu_ms $x_ms" \
      "with_x_per_frame_ms $(echo "scale=3; ($cpu_ms + $x_ms) / $frames" | bc) rss_kb $rss"
    stop
  done
done
