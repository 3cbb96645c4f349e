#!/usr/bin/env bash
# Builds the application and saves 1280×720 screenshots of its screens, driven against the demo API on
# the offscreen platform by the demo journey's screenshots test (sign-in to the shop's home, the main
# menu and every screen the menu reaches), in build/screenshots/ (or the folder given as the first
# argument). The kit's gallery is saved there too.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TARGETS="tests_app tests_shared" scripts/build.sh -DCMAKE_BUILD_TYPE=Check
BUILD_DIR=${BUILD_DIR:-build}
OUT=$(realpath -m "${1:-$BUILD_DIR/screenshots}")
mkdir -p "$OUT"
export QT_QPA_PLATFORM=offscreen QUARNET_SCREENSHOT_DIR="$OUT"
"$BUILD_DIR/tests/tests_app" TestDemoScreenshots
"$BUILD_DIR/tests/tests_shared" TestGallery screenshots
ls "$OUT"
