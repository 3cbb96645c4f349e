#!/usr/bin/env bash
# Builds everything (Check build type: optimised, no debug information) and runs every test; prints
# CTest's summary. Extra arguments go to CTest (e.g. -R core.network).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh -DCMAKE_BUILD_TYPE=Check
BUILD_DIR=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "${JOBS:-$(nproc)}" "$@"
