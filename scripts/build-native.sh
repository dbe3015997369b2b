#!/usr/bin/env bash
# Configures and builds the four programs into build/. The web files are
# embedded from dist/web, which is built first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f dist/web/index.html ] || npm run -s build:web
# The first configuration of build/ decides whether it carries debugging
# information: CORVALINDO_SEM_DEPURACAO=1 (the test run) leaves it out, which
# saves about two fifths of the compile time. Later builds keep what build/
# was configured with, whichever script asks, so scripts/run.sh after
# scripts/test.sh (or the other way round) compiles nothing again; remove
# build/ to choose anew.
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build >/dev/null
else
  depuracao=-g
  [ "${CORVALINDO_SEM_DEPURACAO:-0}" = 1 ] && depuracao=-g0
  cmake -S . -B build -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $depuracao -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 $depuracao -DNDEBUG" >/dev/null
fi
# Keep going past a failing target, so one broken area does not hide the
# results of the others; the script still fails.
cmake --build build -j "$(nproc)" -- -k
