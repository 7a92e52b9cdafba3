#!/usr/bin/env bash
# Starts the application; under a virtual X server when no display is available.
set -euo pipefail
build_dir=${1:-build}
app="$build_dir/bin/kelvu"
export QT_QUICK_CONTROLS_STYLE=Material
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app"
else
  echo "No display found: starting the application under Xvfb (screen :99)."
  exec xvfb-run -n 99 -s "-screen 0 1280x800x24" "$app"
fi
