#!/usr/bin/env bash
# Start-up, memory and first-download figures of the real program, measured from outside under
# a virtual X server (bench/terminal_figures_bench.cpp); extra arguments go to the benchmark.
# The program renders with Mesa's llvmpipe there; QT_QUICK_BACKEND=software in the environment
# takes Qt's software scene graph instead. KELVU_FIGURES_SALES and KELVU_FIGURES_PRODUCTS make a
# shorter or longer run (the 1,000 sales take one to two hours).
set -euo pipefail
build_dir=${1:-build}
shift || true
cmake --build "$build_dir" --target terminal_figures_bench kelvu -j "${JOBS:-$(nproc)}"
# The display's number is sought from a random one up: on a machine where others start virtual
# X servers too, two searches from the same number can both take it.
exec xvfb-run -a -n $((200 + RANDOM % 700)) -s "-screen 0 1280x800x24" \
  "$build_dir/bin/terminal_figures_bench" "$@"
