#!/usr/bin/env bash
# Runs every test under a virtual X server (ui tests need a real window with Mesa's OpenGL).
set -euo pipefail
build_dir=${1:-build}
shift || true
cd "$build_dir"
jobs=${CTEST_JOBS:-$(nproc)}
if [ -n "${DISPLAY:-}" ]; then
  exec ctest --output-on-failure --no-tests=error -j "$jobs" "$@"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  ctest --output-on-failure --no-tests=error -j "$jobs" "$@"
