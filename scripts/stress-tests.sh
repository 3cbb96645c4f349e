#!/usr/bin/env bash
# Runs the whole suite three times in a row on two cores (0 and 1), four tests at a time, while a clean
# build of the project loads the same two cores: the suite must pass on a busy two-core machine.
# Extra arguments go to CTest. Needs the test build (scripts/test.sh) done first.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
LOAD_DIR=${LOAD_DIR:-build-stress-load}
export QT_QPA_PLATFORM=offscreen

rm -rf "$LOAD_DIR"
cmake -S . -B "$LOAD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Check >/dev/null
# The load runs in a session of its own, so that one signal stops it and every compiler it started.
setsid bash -c "while :; do
  CCACHE_DISABLE=1 taskset -c 0,1 cmake --build '$LOAD_DIR' --parallel 2 >/dev/null 2>&1 || true
  cmake --build '$LOAD_DIR' --target clean >/dev/null 2>&1 || true
done" &
load=$!
trap 'kill -- -$load 2>/dev/null || true' EXIT

for run in 1 2 3; do
  start=$(date +%s)
  taskset -c 0,1 ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel 4 "$@"
  echo "run $run: passed in $(($(date +%s) - start)) s"
done
