#!/usr/bin/env bash
# Configures and builds the four programs into build/. The web files are
# embedded from dist/web, which is built first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f dist/web/index.html ] || npm run -s build:web
cmake -S . -B build -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
# Keep going past a failing target, so one broken area does not hide the
# results of the others; the script still fails.
cmake --build build -j "$(nproc)" -- -k
