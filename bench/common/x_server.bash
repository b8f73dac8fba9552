# Sourced by the side-by-side benchmarks, which give each program an X server of its own so that
# each server's processor time is that program's share.
# start_server SIZE starts Xvfb with a screen of SIZE (for instance 1280x1024x24) on the next
# display MS_BENCH_DISPLAYS names ("n m ..."), else on the first free display from
# MS_BENCH_DISPLAY (default 100) on; it sets `display` and `server` (its pid) and adds the pid
# to the caller's `pids`.
read -r -a ms_wanted_displays <<<"${MS_BENCH_DISPLAYS:-}"
ms_next_display=${MS_BENCH_DISPLAY:-100}
start_server() {
  if [ ${#ms_wanted_displays[@]} -gt 0 ]; then
    ms_next_display=${ms_wanted_displays[0]}
    ms_wanted_displays=("${ms_wanted_displays[@]:1}")
  else
    while [ -e "/tmp/.X$ms_next_display-lock" ] || [ -e "/tmp/.X11-unix/X$ms_next_display" ]; do
      ms_next_display=$((ms_next_display + 1))
    done
  fi
  display=:$ms_next_display
  ms_next_display=$((ms_next_display + 1))
  Xvfb "$display" -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
  server=$!
  pids+=("$server")
  for ((i = 0; i < 100; ++i)); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && return
    sleep 0.1
  done
  echo "no X server on $display" >&2
  exit 1
}
