#!/bin/sh
# Compiler launcher: ccache <compiler> <args>, with the precompiled headers named below
# /proc/self/cwd (the build folder, seen from the compiler) instead of the build folder's
# absolute path. The compiler writes those names into each precompiled header and ccache hashes
# them; with the absolute path no two checkouts shared a compiled file, and a header taken from
# the cache named a file in another checkout. ccache makes every other path relative itself
# (CCACHE_BASEDIR), but not these.
#
# A precompiled header itself is never shared between checkouts, though: the one of the tests
# holds headers of ours, which the compiler records by their absolute paths, and a copy made in
# another checkout made every file that also included one of them define its types twice. Its
# users still share their results where the header's contents are the same (ccache hashes them).
export CCACHE_SLOPPINESS=pch_defines,time_macros
ccache="$1"
shift
prev=
for arg do
  shift
  case "$arg" in
    "$PWD"/*/cmake_pch.hxx.cxx)
      arg="/proc/self/cwd/${arg#"$PWD"/}"
      export CCACHE_NAMESPACE="$PWD" ;;
    "$PWD"/*) if [ "$prev" = -Xclang ]; then arg="/proc/self/cwd/${arg#"$PWD"/}"; fi ;;
  esac
  set -- "$@" "$arg"
  prev="$arg"
done
exec "$ccache" "$@"
