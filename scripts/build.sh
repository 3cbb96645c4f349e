#!/usr/bin/env bash
# Configures and builds the project in $BUILD_DIR (default build/) with Ninja, ccache when present.
# Extra arguments are CMake settings (-D...), applied on every call. $BUILD_TARGETS, when set, names
# the only targets to build (space-separated); otherwise everything is built.
# The terminal shows the build's progress and what the compiler says, nothing else: the configure step's
# report only when it fails, and none of Ninja's lines for a build with nothing to do.
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/install-deps.sh"
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ $# -gt 0 ]; then
  generator=()
  [ -f "$BUILD_DIR/build.ninja" ] || generator=(-G Ninja)
  if ! configured=$(cmake -S . -B "$BUILD_DIR" "${generator[@]}" "$@" 2>&1); then
    echo "$configured" >&2
    exit 1
  fi
fi
targets=()
for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
# On a terminal, the progress stays on one line, cut to its width, as Ninja's own does; elsewhere, a line per step.
width=0
if [ -t 1 ]; then width=$(tput cols 2>/dev/null || echo 80); fi
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" "${targets[@]}" 2>&1 | awk -v width="$width" '
  /^\[[0-9]+\/[0-9]+\] Re-checking globbed directories\.\.\.$/ || /^ninja: no work to do\.$/ { next }
  /^\[[0-9]+\/[0-9]+\] / {
    if (width > 0) { printf "\r%s\033[K", substr($0, 1, width - 1); shown = 1 } else print
    fflush()
    next
  }
  {
    if (shown) { printf "\n"; shown = 0 }
    print
    fflush()
  }
  END { if (shown) printf "\n" }'
