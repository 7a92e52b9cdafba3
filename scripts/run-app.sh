#!/usr/bin/env bash
# Starts the demo back office on 127.0.0.1 and the application pointed at it (under a virtual X
# server when no display is available); the back office stops when the application ends.
set -euo pipefail
build_dir=${1:-build}
app="$build_dir/bin/kelvu"
demo="$build_dir/bin/kelvu_demo_back_office"
export QT_QUICK_CONTROLS_STYLE=Material

port_file=$(mktemp)
time_file=$(mktemp)
"$demo" --port-file "$port_file" --time-server-file "$time_file" &
demo_pid=$!
cleanup() {
  kill "$demo_pid" 2>/dev/null || true
  wait "$demo_pid" 2>/dev/null || true
  rm -f "$port_file" "$time_file"
}
trap cleanup EXIT
for _ in $(seq 1 100); do
  [ -s "$port_file" ] && break
  if ! kill -0 "$demo_pid" 2>/dev/null; then
    echo "The demo back office did not start." >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$port_file" ]; then
  echo "The demo back office did not report its port." >&2
  exit 1
fi
export KELVU_API_URL="http://127.0.0.1:$(cat "$port_file")/api/"
# The cashier login checks the clock against a time server: the demo answers, so that no public
# one is needed.
export KELVU_TIME_SERVER="$(cat "$time_file")"

# The till's key gate needs an X server's key stamps and round trip: where one is reachable, also
# inside a Wayland session (its X server), the application runs on it (it picks X itself as
# well); with Wayland alone, on Wayland.
if [ -n "${DISPLAY:-}" ]; then
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb} "$app"
elif [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$app"
else
  # A free display number: another virtual server (a test run, a second till) may hold one.
  echo "No display found: starting the application under Xvfb."
  xvfb-run -a -s "-screen 0 1280x800x24" "$app"
fi
