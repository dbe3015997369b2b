#!/usr/bin/env bash
# Configures and builds the four programs into build/. The web files are
# embedded from dist/web, which is built first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f dist/web/index.html ] || npm run -s build:web
# CORVALINDO_SEM_DEPURACAO=1 (the test run) leaves out the debugging
# information, which costs about two fifths of the compile time; the flags
# are always given, so the next build with the other choice rebuilds.
depuracao=-g
[ "${CORVALINDO_SEM_DEPURACAO:-0}" = 1 ] && depuracao=-g0
cmake -S . -B build -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $depuracao -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 $depuracao -DNDEBUG" >/dev/null
# Keep going past a failing target, so one broken area does not hide the
# results of the others; the script still fails.
cmake --build build -j "$(nproc)" -- -k
