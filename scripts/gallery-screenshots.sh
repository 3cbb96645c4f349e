#!/usr/bin/env bash
# Builds the kit's gallery test and saves its screenshots (1280×720, offscreen) in build/screenshots/
# (or the folder given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
OUT=${1:-$BUILD_DIR/screenshots}
mkdir -p "$OUT"
QT_QPA_PLATFORM=offscreen QUARNET_SCREENSHOT_DIR="$(realpath "$OUT")" \
  "$BUILD_DIR/tests/test_shared_widgets_gallery" screenshots
ls "$OUT"
