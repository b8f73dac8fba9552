#!/usr/bin/env bash
# Wavenor's live view against ffplay on the same motion-JPEG stream, started anew `starts` times
# in every configuration (frame size and rate) from every kind of server, unattended:
#   [MS_BENCH_DISPLAYS="n m"] [MS_BENCH_F2=ms | MS_BENCH_FREEZE=ms] \
#     bench/wifi/wavenor_vs_ffplay.sh <build dir> \
#     [starts = 20] [seconds = 8] \
#     [configurations = "640x480@10 640x480@30 1280x1024@10 1280x1024@30"] [servers = "ffmpeg"]
# MS_BENCH_F2: F2 is pressed in Wavenor's window that often while it is watched (each press 3 ms
# later in the frame interval than the one before), and the live view's longest gap around a
# press is told against its longest away from the presses in the same start, with the
# snapshots the picture folder holds at the end.
# MS_BENCH_FREEZE (instead of MS_BENCH_F2): Mirror is clicked in Wavenor's window that often,
# which freezes the live picture into the still view of the measuring tools, and Preview half
# that time later, which shows the live picture again; the live view's longest gap from the last
# frame before a freeze to the still view is told against its longest away from the freezes, with
# the time from the click to the still view.
# Servers: "ffmpeg", ffmpeg's own server (testsrc2 at its native rate, -re, the stamps drawn by
# overlays, encoded on one thread and each frame flushed to the connection as it is made: a
# frame-threaded encoder holds a frame per thread, and unflushed output waits for the next
# frames, some hundred milliseconds either); "camera", the project's test camera
# (tests/wifi/test_camera.py --stamp). The test camera's frames are flat blocks (only each
# block's DC coefficient coded), which a decoder at a reduced scale reads almost for free: a
# program that decodes so looks far cheaper on them than on a real picture, so only testsrc2's
# detailed frames are the default. Each server stamps every frame with the wall-clock time it leaves it and
# with its number (red bars on black bands, see test_camera.py). The rounds are interleaved:
# each start runs every server and configuration once.
#
# In each start both programs run at once, each on an X server of its own (two Xvfb started
# here, on the displays MS_BENCH_DISPLAYS names or the first free ones from 100), so that each
# program's share of the X server's CPU is all of its server's and neither window can cover the
# other; each program reads a server of its own (ffmpeg's serves one client). ffplay reads the
# URL itself (no pipe from another process) with its low-delay flags (-fflags nobuffer -flags
# low_delay -framedrop -probesize 32 -analyzeduration 0) and every frame's time stamp set to 0
# (-vf setpts=0), so that it shows each frame as it is decoded: mpjpeg carries no times and
# ffplay's demuxer stamps the frames at 25 a second, to which ffplay would otherwise pace the
# picture (at 30 frames a second it then drops frames and falls behind); SDL's software renderer
# and a 640 x 480 window, the size of Wavenor's video area. After `settle` seconds (3, or the
# time of 80 frames when that is longer: ffmpeg's server makes and stamps the first 50 to 70
# frames after a client connects faster than it sends them at the rate, so each leaves later
# after its stamp than the one before, a delay growing by most of a frame interval a frame; at
# 10 frames a second that lasts some 5 s) bench/frame_probe watches both windows for `seconds`:
# frames shown (counted off the X server, DAMAGE), the frames made and those of them never shown
# (by the numbers read off the screen), the delay from leaving the server to the screen (the
# time bar read back after each frame), CPU of the program and of its X server; each program's
# resident memory is sampled every half second meanwhile (its median and its peak).
#
# Prints a line per program and start, then per server and configuration: the starts that
# showed every frame (none missed by the numbers, and the numbers read covering at least 90 % of
# the frames the server was to send: a longer stall hides whole rounds of numbers), the delay
# (median over the starts of each start's median and 95th percentile), CPU per shown frame with
# the X server's share, and resident memory (medians of each start's median and peak); Wavenor
# against ffplay. A delay is read modulo the
# time bar's cycle (width - width/40 ms): a program that falls further behind reads wrong, and
# its missed frames tell. Build with -DMS_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo (no
# sanitizers).
set -euo pipefail
build=$(cd "$1" && pwd)
starts=${2:-20}
seconds=${3:-8}
configurations=${4:-640x480@10 640x480@30 1280x1024@10 1280x1024@30}
servers=${5:-ffmpeg}
# settle_for <fps>: the seconds to wait before watching (see above).
settle_for() { echo $(($1 * 3 >= 80 ? 3 : (80 + $1 - 1) / $1)); }
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
pids=()
round_pids=()
stop_round() {
  [ ${#round_pids[@]} -gt 0 ] || return 0
  kill "${round_pids[@]}" 2>/dev/null || true
  wait "${round_pids[@]}" 2>/dev/null || true
  round_pids=()
}
trap 'stop_round; kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
probe=$build/bench/frame_probe

# shellcheck source=../common/x_server.bash source-path=SCRIPTDIR
source "$(dirname "$0")/../common/x_server.bash"
start_server 1280x1024x24
wavenor_display=$display wavenor_xserver=$server
# A runtime folder of its own: a Wavenor running elsewhere on the machine holds the one in /tmp,
# and a second start would hand over to it and end.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
start_server 800x600x24
ffplay_display=$display ffplay_xserver=$server

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# serve <kind> <width> <height> <fps> <name>: a stamped stream server; sets `port` and
# `http_port` (the camera's settings; none listens there for ffmpeg's server).
serve() {
  local kind=$1 w=$2 h=$3 fps=$4 name=$5
  if [ "$kind" = camera ]; then
    rm -f "$work/$name.json"
    python3 "$top/tests/wifi/test_camera.py" --stamp --width "$w" --height "$h" --fps "$fps" \
      --lifetime 600 --ready-file "$work/$name.json" >/dev/null &
    round_pids+=($!)
    while [ ! -f "$work/$name.json" ]; do sleep 0.1; done
    read -r port http_port < <(python3 -c 'import json, sys; j = json.load(open(sys.argv[1]))
print(j["stream_port"], j["http_port"])' "$work/$name.json")
  else
    port=$(free_port) http_port=$(free_port)
    local cycle=$((w - w / 40)) band=$((3 * h / 4)) tall=$((h / 24)) bar=$((w / 40))
    local counter=$((3 * h / 4 + h / 12))
    local graph="testsrc2=size=${w}x$h:rate=$fps,settb=1/1000,setpts=RTCTIME/1000,"
    graph+="drawbox=x=0:y=$band:w=$w:h=$tall:c=black:t=fill,"
    graph+="drawbox=x=0:y=$counter:w=$w:h=$tall:c=black:t=fill[bg];"
    graph+="color=c=red:size=${bar}x$tall:rate=$fps,settb=1/1000,setpts=RTCTIME/1000,split[t][n];"
    graph+="[bg][t]overlay=x='mod(t*1000,$cycle)':y=$band:eval=frame[timed];"
    graph+="[timed][n]overlay=x='mod(n,39)*$bar':y=$counter:eval=frame,setpts=N*1000/$fps"
    ffmpeg -loglevel quiet -re -f lavfi -i "$graph" -threads 1 -q:v 3 -flush_packets 1 -f mpjpeg -listen 1 \
      "http://127.0.0.1:$port/" >/dev/null 2>&1 &
    round_pids+=($!)
    while ! ss -ltnH "sport = :$port" | grep -q .; do sleep 0.1; done
  fi
}

# Wavenor on its display, a first start (fresh home and program folder), live after a click on
# Preview (the first tool-bar button); sets `wavenor`. False when no window came within 30 s.
start_wavenor() {
  rm -rf "${work:?}/home" "${work:?}/program"
  mkdir -p "$work/home" "$work/program"
  cp "$top/res/art/wavenor/video.png" "$work/program/"
  DISPLAY=$wavenor_display HOME=$work/home MS_PROGRAM_DIR=$work/program \
    WAVENOR_CAMERA_ADDRESS=127.0.0.1 WAVENOR_STREAM_PORT=$1 WAVENOR_HTTP_PORT=$2 \
    "$build/bin/Wavenor" >/dev/null 2>&1 &
  wavenor=$!
  round_pids+=("$wavenor")
  local window='' tries=0
  while [ -z "$window" ]; do
    sleep 0.2
    (((tries += 1) < 150)) && kill -0 "$wavenor" 2>/dev/null || return 1
    window=$(DISPLAY=$wavenor_display xdotool search --all --onlyvisible --pid "$wavenor" \
      --name '^Wavenor$' 2>/dev/null | head -1 || true)
  done
  sleep 0.5
  DISPLAY=$wavenor_display xdotool mousemove --window "$window" 16 38 click 1
}

start_ffplay() {
  DISPLAY=$ffplay_display SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    ffplay -loglevel quiet -window_title ffplay -x 640 -y 480 -left 0 -top 0 \
    -fflags nobuffer -flags low_delay -framedrop -vf setpts=0 -probesize 32 -analyzeduration 0 \
    -f mpjpeg "http://127.0.0.1:$1/" >/dev/null 2>&1 &
  ffplay=$!
  round_pids+=("$ffplay")
}

# fitted <x> <y> <frame w> <frame h>: where a frame lies in a 640 x 480 area at x,y, fitted with
# its aspect kept and centred (both programs show it so).
fitted() {
  local dw=640 dh=480
  if (($3 * 480 > $4 * 640)); then dh=$(($4 * 640 / $3)); else dw=$(($3 * 480 / $4)); fi
  echo "$(($1 + (640 - dw) / 2)),$(($2 + (480 - dh) / 2)),$dw,$dh"
}
# sample_rss <pid> <file>: the process's resident memory (kB), a line every half second, until
# killed or the process ends.
sample_rss() {
  while awk '/VmRSS/ {print $2}' "/proc/$1/status" 2>/dev/null >>"$2"; do sleep 0.5; done
}
# rss_figures <file>: " rss_median_kb M rss_peak_kb P" of the samples.
rss_figures() {
  sort -n "$1" | awk '{v[NR] = $1} END {
    if (!NR) { print " rss_median_kb 0 rss_peak_kb 0"; exit }
    printf " rss_median_kb %d rss_peak_kb %d\n", v[int((NR + 1) / 2)], v[NR] }'
}

results=$work/results
: >"$results"
echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((start = 1; start <= starts; ++start)); do
  for kind in $servers; do
    for configuration in $configurations; do
      size=${configuration%@*} fps=${configuration#*@}
      w=${size%x*} h=${size#*x}
      serve "$kind" "$w" "$h" "$fps" wavenor
      if ! start_wavenor "$port" "$http_port"; then
        echo "$kind $configuration start $start wavenor no window" | tee -a "$results"
        stop_round
        continue
      fi
      serve "$kind" "$w" "$h" "$fps" ffplay
      start_ffplay "$port"
      sleep "$(settle_for "$fps")"
      load=$(cut -d' ' -f1 /proc/loadavg)
      samplers=()
      for program in wavenor ffplay; do
        : >"$work/$program.rss"
        sample_rss "${!program}" "$work/$program.rss" &
        samplers+=($!)
      done
      presses=("${MS_BENCH_F2:-0}")
      if [ "${MS_BENCH_FREEZE:-0}" -gt 0 ]; then
        # Mirror's button and Preview's, in the window.
        presses=("$MS_BENCH_FREEZE" --freeze 220,40,16,38)
      fi
      DISPLAY=$wavenor_display "$probe" "$wavenor" "$seconds" 100000 "${presses[@]}" \
        --f2-step 3 --xserver "$wavenor_xserver" --picture "$(fitted 180 60 "$w" "$h")" \
        --stamp "$w" --counter >"$work/wavenor" 2>/dev/null &
      first=$!
      DISPLAY=$ffplay_display "$probe" "$ffplay" "$seconds" 100000 0 \
        --xserver "$ffplay_xserver" --picture "$(fitted 0 0 "$w" "$h")" --stamp "$w" \
        --counter >"$work/ffplay" 2>/dev/null || echo "no ffplay window" >"$work/ffplay"
      wait $first || echo "no Wavenor window" >"$work/wavenor"
      kill "${samplers[@]}" 2>/dev/null || true
      wait "${samplers[@]}" 2>/dev/null || true
      if [ "${MS_BENCH_F2:-0}" -gt 0 ]; then
        shots=$(find "$work/program/Favorite/Picture" -name '*.png' 2>/dev/null | wc -l)
        sed -i "s/\$/ snapshots $shots/" "$work/wavenor"
      fi
      for program in wavenor ffplay; do
        line="$kind $configuration start $start $program $(cat "$work/$program")"
        line+=" frames_sent $((fps * seconds))"
        line+="$(rss_figures "$work/$program.rss") load $load"
        echo "$line" | tee -a "$results"
      done
      stop_round
    done
  done
done
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# The summary: per server, configuration and program, over the starts.
awk '
function field(name,   i) { for (i = 1; i < NF; ++i) if ($i == name) return $(i + 1); return "" }
function median(list,   n, v, i, j, t) {
  n = split(list, v, " ")
  for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) {
    t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
  return n == 0 ? 0 : (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2)
}
{
  key = $1 " " $2; program = $5; k = key SUBSEP program
  keys[key] = 1; n[k]++
  frames = field("frames"); made = field("frames_made"); missed = field("frames_missed")
  if (frames != "" && missed == 0 && made >= 0.9 * field("frames_sent")) every[k]++
  if (frames != "") {
    med[k] = med[k] " " field("delay_median_ms"); p95[k] = p95[k] " " field("delay_p95_ms")
    cpu[k] = cpu[k] " " field("cpu_per_frame_with_x_ms")
    rss[k] = rss[k] " " field("rss_median_kb"); peak[k] = peak[k] " " field("rss_peak_kb")
    shown[k] = shown[k] " " frames; lost[k] = lost[k] " " missed
    if (field("freezes") != "") {
      fnear[k] = fnear[k] " " field("longest_gap_around_freeze_ms")
      faway[k] = faway[k] " " field("longest_gap_away_from_freeze_ms")
      fafter[k] = fafter[k] " " field("longest_gap_after_unfreeze_ms")
      fstill[k] = fstill[k] " " field("freeze_to_still_max_ms")
      over = field("longest_gap_around_freeze_ms") - field("longest_gap_away_from_freeze_ms")
      if (!(k in fworst) || over > fworst[k]) fworst[k] = over
    }
    if (field("f2_presses") != "") {
      near[k] = near[k] " " field("longest_gap_around_f2_ms")
      away[k] = away[k] " " field("longest_gap_away_from_f2_ms")
      over = field("longest_gap_around_f2_ms") - field("longest_gap_away_from_f2_ms")
      if (!(k in worst) || over > worst[k]) worst[k] = over
    }
  }
}
END {
  print "\nper server and configuration, over the starts (medians; Wavenor / ffplay):"
  for (key in keys) {
    w = key SUBSEP "wavenor"; f = key SUBSEP "ffplay"
    printf "%s: every frame shown in %d/%d starts (ffplay %d/%d)\n", key, every[w], n[w], every[f], n[f]
    printf "  frames shown %s (ffplay %s), missed %s (ffplay %s)\n", median(shown[w]), median(shown[f]), median(lost[w]), median(lost[f])
    printf "  delay median %s ms, p95 %s ms; ffplay %s ms, %s ms; ratio of medians %.2f\n", median(med[w]), median(p95[w]), median(med[f]), median(p95[f]), (median(med[f]) > 0 ? median(med[w]) / median(med[f]) : 0)
    printf "  CPU per shown frame with its X server %.3f ms; ffplay %.3f ms; ratio %.2f\n", median(cpu[w]), median(cpu[f]), (median(cpu[f]) > 0 ? median(cpu[w]) / median(cpu[f]) : 0)
    printf "  resident memory %d MiB, peak %d MiB; ffplay %d MiB, peak %d MiB\n", median(rss[w]) / 1024, median(peak[w]) / 1024, median(rss[f]) / 1024, median(peak[f]) / 1024
    if (w in worst)
      printf "  F2: longest gap around a press %s ms, away from the presses %s ms (medians); around less away at most %.1f ms\n", median(near[w]), median(away[w]), worst[w]
    if (w in fworst)
      printf "  freeze: longest gap up to the still view %s ms, after Preview %s ms, away from the freezes %s ms (medians); around less away at most %.1f ms; click to still view at most %s ms (median of the starts)\n", median(fnear[w]), median(fafter[w]), median(faway[w]), fworst[w], median(fstill[w])
  }
}' "$results"
