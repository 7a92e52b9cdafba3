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
# The tests' folders (homes, databases, documents) go to memory when the machine has room there:
# on a disk most of an integration test's time went to waiting for fsync, which proves nothing a
# test can see (a killed process loses no written page either way). A whole run holds a few MB
# there at once; a small /dev/shm (64 MB in some containers, shared with other programs) is left
# alone. A TMPDIR the caller set is kept.
if [ -z "${TMPDIR:-}" ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] &&
  [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -ge $((256 * 1024)) ]; then
  TMPDIR=$(mktemp -d /dev/shm/kelvu-tests-XXXXXX)
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
# Memory a test process frees stays in it for its next use (images of frames drawn, models
# rebuilt): given back at once, the allocator's unmapping and re-touching of pages (mprotect,
# madvise, munmap, page faults, each flushing the address translations of every thread) was a
# sixth of a screen test's processor time. A test process lives seconds, so what it keeps is
# small. A GLIBC_TUNABLES the caller set is kept.
if [ -z "${GLIBC_TUNABLES:-}" ]; then
  export GLIBC_TUNABLES=glibc.malloc.trim_threshold=134217728:glibc.malloc.mmap_threshold=33554432:glibc.malloc.top_pad=16777216
fi
run=(ctest --output-on-failure --no-tests=error -j "$jobs" "$@")
if [ -z "${DISPLAY:-}" ]; then
  run=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "${run[@]}")
fi
"${run[@]}"
