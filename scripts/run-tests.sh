#!/usr/bin/env bash
# Runs every test under a virtual X server (ui tests need a real window with Mesa's OpenGL).
set -euo pipefail
build_dir=${1:-build}
shift || true
cd "$build_dir"
# Two more tests than cores: most tests spend part of their time waiting (for a program they
# started, an X server, a synchronisation period), and one per core left a small machine's cores
# a third idle. CTEST_JOBS overrides it.
jobs=${CTEST_JOBS:-$(($(nproc) + 2))}
if [ -n "${DISPLAY:-}" ]; then
  exec ctest --output-on-failure --no-tests=error -j "$jobs" "$@"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  ctest --output-on-failure --no-tests=error -j "$jobs" "$@"
