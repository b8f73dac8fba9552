#!/usr/bin/env bash
# Start-up of Tessary (the built-in test camera) or Wavenor against a bare Qt window: each
# started `runs` times in turn under one X server, time from start to its first window mapped
# and peak resident memory a second later (bench/shell/StartupProbe.cpp). Every start is a first
# one: a fresh home and program folder. Prints the medians and the ratios, with the spread
# (smallest and largest) and the load, for a shared machine.
#   xvfb-run -a -s "-screen 0 1280x1024x24" bench/shell/startup.sh <build dir> [runs = 10] \
#     [program = Tessary]
# Build with -DMS_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo (no sanitizers).
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-10}
program=${3:-Tessary}
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MS_SYNTHETIC_CAMERA=1 XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
probe() { "$build/bench/startup_probe" 1 "$@"; }
: >"$work/program"
: >"$work/bare"
echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 0; i < runs; ++i)); do
  # A fresh home and program folder each time: a first start, nothing remembered.
  rm -rf "$work/home" "$work/program-dir"
  mkdir -p "$work/home" "$work/program-dir"
  # Wavenor's file list shows this picture for a recording.
  cp "$top/res/art/wavenor/video.png" "$work/program-dir/"
  HOME=$work/home MS_PROGRAM_DIR=$work/program-dir probe "$build/bin/$program" >>"$work/program"
  HOME=$work/home probe "$build/bench/bare_qt_window" >>"$work/bare"
done
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
spread() { sort -n | awk 'NR == 1 {a = $1} {b = $1} END {print a "-" b}'; }
p_ms=$(cut -d' ' -f1 "$work/program" | median)
p_kb=$(cut -d' ' -f2 "$work/program" | median)
b_ms=$(cut -d' ' -f1 "$work/bare" | median)
b_kb=$(cut -d' ' -f2 "$work/bare" | median)
echo "start to window mapped: $program $p_ms ms ($(cut -d' ' -f1 "$work/program" | spread))," \
  "bare Qt window $b_ms ms ($(cut -d' ' -f1 "$work/bare" | spread))," \
  "ratio $(echo "scale=2; $p_ms / $b_ms" | bc)"
echo "peak memory: $program $((p_kb / 1024)) MB, bare Qt window $((b_kb / 1024)) MB," \
  "ratio $(echo "scale=2; $p_kb / $b_kb" | bc)"
echo "shared libraries loaded by $program at its start: $(ldd "$build/bin/$program" | wc -l)"
