#!/usr/bin/env bash
# under_window_manager.sh <test program> [arguments]...
# Runs a test program on the X server of $DISPLAY (xvfb-run gives it one of its own) with
# Openbox managing its windows, as an operator's desktop does: it focuses, types and decorates
# the program's windows, so that real clicks and keys (xdotool, from the test) go where a
# window manager sends them. Openbox keeps its configuration and cache in a folder of its own.
set -uo pipefail
command -v openbox >/dev/null && command -v xdotool >/dev/null ||
  { echo "openbox or xdotool is not installed: scripts/setup installs them" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "no X server (run under xvfb-run)" >&2; exit 1; }
own=$(mktemp -d)
wm=
finish() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  rm -rf "$own"
}
trap finish EXIT
XDG_CONFIG_HOME=$own XDG_CACHE_HOME=$own XDG_DATA_HOME=$own \
  openbox --startup "touch $own/ready" >"$own/openbox.log" 2>&1 &
wm=$!
# Openbox runs the start-up command once it manages the screen; a bound, not a pause.
for _ in $(seq 1 600); do
  [ -e "$own/ready" ] && break
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.05
done
[ -e "$own/ready" ] || { echo "openbox did not start:" >&2; cat "$own/openbox.log" >&2; exit 1; }
"$@"
exit $?
