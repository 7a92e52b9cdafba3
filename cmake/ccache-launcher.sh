#!/bin/sh
# Compiler launcher: ccache <compiler> <args>, with the precompiled headers named below
# /proc/self/cwd (the build folder, seen from the compiler) instead of the build folder's
# absolute path. The compiler writes those names into each precompiled header and ccache hashes
# them; with the absolute path no two checkouts shared a compiled file, and a header taken from
# the cache named a file in another checkout. ccache makes every other path relative itself
# (CCACHE_BASEDIR), but not these.
export CCACHE_SLOPPINESS=pch_defines,time_macros
ccache="$1"
shift
prev=
for arg do
  shift
  case "$arg" in
    "$PWD"/*/cmake_pch.hxx.cxx) arg="/proc/self/cwd/${arg#"$PWD"/}" ;;
    "$PWD"/*) if [ "$prev" = -Xclang ]; then arg="/proc/self/cwd/${arg#"$PWD"/}"; fi ;;
  esac
  set -- "$@" "$arg"
  prev="$arg"
done
exec "$ccache" "$@"
