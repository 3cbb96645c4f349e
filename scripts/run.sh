#!/usr/bin/env bash
# Builds the application against the demo API on loopback and starts both (scripts/start.sh), so that the
# application can be tried on one machine (account and password are printed at start).
set -euo pipefail
cd "$(dirname "$0")/.."
DEMO_PORT=${DEMO_PORT:-8765}
export BUILD_DIR=${BUILD_DIR:-build-demo} DEMO_PORT
# Only what is started: the application and the demo API, not the tests and benchmarks; fully optimised, the
# build the benchmarks measure (scripts/app-build-type.sh).
source scripts/app-build-type.sh
BUILD_TARGETS="quarnet_mobile demo_api" scripts/build.sh -DCMAKE_BUILD_TYPE="$APP_BUILD_TYPE" \
  -DQUARNET_API_BASE_URL="http://127.0.0.1:$DEMO_PORT"
exec scripts/start.sh
