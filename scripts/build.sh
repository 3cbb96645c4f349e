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
# Ninja's lines, each shown as it comes (awk would hold them back in blocks, read from a pipe): on a terminal, the
# progress stays on one line, cut to its width, as Ninja's own does; elsewhere, a line per step.
show_progress() {
  local width=$1 shown=0 line
  local step='^\[[0-9]+/[0-9]+\] '
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line =~ ${step}Re-checking\ globbed\ directories\.\.\.$ || $line == 'ninja: no work to do.' ]]; then
      continue
    fi
    if [[ $line =~ $step ]]; then
      if [ "$width" -gt 0 ]; then
        printf '\r%s\033[K' "${line:0:width-1}"
        shown=1
      else
        printf '%s\n' "$line"
      fi
      continue
    fi
    if [ "$shown" -eq 1 ]; then
      printf '\n'
      shown=0
    fi
    printf '%s\n' "$line"
  done
  if [ "$shown" -eq 1 ]; then printf '\n'; fi
}
width=0
if [ -t 1 ]; then width=$(tput cols 2>/dev/null || echo 80); fi
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" "${targets[@]}" 2>&1 | show_progress "$width"
