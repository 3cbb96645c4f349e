#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs the whole suite.
# `scripts/sanitizers.sh thread` builds the headless test programs (tests_*_headless: the data and domain code,
# where the threads are) with ThreadSanitizer in build-tsan/ and runs them the same way.
# Every process the tests start (the application and the demo API included) writes its sanitizer's reports to
# the build's sanitizer-reports/ folder: a test that fails or a single report there fails the run, and the
# reports are printed. The suppressions (scripts/sanitizers/) name only Qt's or QCoro's own frames, each with
# its reason. Extra arguments go to CTest (scripts/sanitizers.sh thread -R core.sync).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

mode=address
if [ $# -gt 0 ] && { [ "$1" = address ] || [ "$1" = thread ]; }; then
  mode=$1
  shift
fi

# Line tables only: reports name files and lines at a fraction of full debug information's build time.
common_flags="-g1 -fno-omit-frame-pointer"
if [ "$mode" = thread ]; then
  BUILD_DIR=${BUILD_DIR:-build-tsan}
  flags="-fsanitize=thread $common_flags"
else
  BUILD_DIR=${BUILD_DIR:-build-asan}
  flags="-fsanitize=address,undefined $common_flags"
fi
export BUILD_DIR

# The tests' build type with the sanitizer's flags; neither the benchmarks nor the Windows host (run under Wine).
# The tests run a few times slower there: their time limits are four times the usual ones.
settings=(-DCMAKE_BUILD_TYPE=Check -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
  -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" -DQUARNET_BUILD_BENCHMARKS=OFF
  -DQUARNET_BUILD_WINDOWS_HOST=OFF -DQUARNET_TEST_TIME_FACTOR=4)
if [ "$mode" = thread ]; then
  # Configured first, so that the headless test programs can be named.
  BUILD_TARGETS=quarnet_headless scripts/build.sh "${settings[@]}"
  mapfile -t programs < <(cmake --build "$BUILD_DIR" --target help | grep -oE '^tests_[a-z_]+_headless' | sort -u)
  BUILD_TARGETS="${programs[*]}" scripts/build.sh
  labels=(-L headless)
else
  scripts/build.sh "${settings[@]}"
  labels=()
fi

reports="$root/$BUILD_DIR/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
supp="$root/scripts/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:log_path=$reports/asan:strip_path_prefix=$root/"
export LSAN_OPTIONS="suppressions=$supp/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan:strip_path_prefix=$root/"
export TSAN_OPTIONS="second_deadlock_stack=1:log_path=$reports/tsan:strip_path_prefix=$root/:suppressions=$supp/threads.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
# QtTest's own limit of one test function, four times its usual five minutes like the tests' limits above.
export QTEST_FUNCTION_TIMEOUT=1200000

start=$(date +%s)
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "${JOBS:-$(nproc)}" "${labels[@]}" "$@" || status=$?
echo "$mode sanitizer: suite ran in $(($(date +%s) - start)) s"

found=$(find "$reports" -type f | sort)
if [ -n "$found" ]; then
  for report in $found; do
    echo "===== $report"
    cat "$report"
  done
  echo "$mode sanitizer: $(echo "$found" | wc -l) report(s), above"
  status=1
else
  echo "$mode sanitizer: no report"
fi
exit "$status"
