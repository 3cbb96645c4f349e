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

# The tests' build type with the sanitizer's flags; neither the benchmarks nor the Windows host (run under Wine),
# nor jemalloc: the sanitizer's runtime owns malloc. The tests run a few times slower there: their time limits
# are four times the usual ones.
settings=(-DCMAKE_BUILD_TYPE=Check -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
  -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" -DQUARNET_BUILD_BENCHMARKS=OFF
  -DQUARNET_BUILD_WINDOWS_HOST=OFF -DQUARNET_JEMALLOC=OFF -DQUARNET_TEST_TIME_FACTOR=4)
if [ "$mode" = thread ]; then
  # ThreadSanitizer sees an order between threads only where instrumented code sets it: through Debian's Qt
  # (a contended mutex, the thread pool, a queued call, a future's completion) every hand-off is invisible and
  # reported as a race. The programs run with Debian's own Qt sources built with ThreadSanitizer instead: the
  # same version and patches, so the installed Qt modules and libraries that load with it bind to it. Built once
  # in $BUILD_DIR/qt (half an hour on four busy cores), kept for the next runs.
  qt_version=6.4.2+dfsg-10
  qt="$root/$BUILD_DIR/qt"
  installed=$(dpkg-query -W -f='${Version}' libqt6core6)
  if [ "$installed" != "$qt_version" ]; then
    echo "The installed Qt is $installed, this script builds $qt_version: update the version and its checksums." >&2
    exit 1
  fi
  # Debian's settings where they change what the libraries export or how they behave; a build without
  # installing (the prefix is the build folder); optimised, with line tables so that reports name Qt's frames.
  # A process is started with fork, which the sanitizer follows, not with Qt's clone sharing the parent's
  # memory, which it cannot.
  qt_settings=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-g1 -DCMAKE_CXX_FLAGS=-g1 -DCMAKE_C_COMPILER_LAUNCHER=ccache
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_INSTALL_PREFIX="$qt/build" -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF -DFEATURE_sanitize_thread=ON -DFEATURE_mimetype_database=OFF -DFEATURE_dbus_linked=ON
    -DFEATURE_accessibility=ON -DFEATURE_glib=ON -DFEATURE_icu=ON -DFEATURE_system_pcre2=ON -DFEATURE_ssl=ON
    -DFEATURE_sctp=ON -DFEATURE_fontconfig=ON -DFEATURE_freetype=ON -DFEATURE_system_sqlite=ON -DFEATURE_sql_odbc=OFF
    -DFEATURE_sql_mysql=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_system_jpeg=ON
    -DFEATURE_system_png=ON -DFEATURE_forkfd_pidfd=OFF)
  # Built again only when its version or settings change.
  stamp="$qt/built"
  if [ "$(cat "$stamp" 2>/dev/null)" != "$qt_version ${qt_settings[*]}" ]; then
    scripts/install-deps.sh thread-sanitizer-qt
    rm -rf "$qt"
    mkdir -p "$qt/download"
    (
      cd "$qt/download"
      for f in qt6-base_$qt_version.dsc qt6-base_6.4.2+dfsg.orig.tar.xz qt6-base_$qt_version.debian.tar.xz; do
        curl -fsSL -O "http://deb.debian.org/debian/pool/main/q/qt6-base/$f"
      done
      # The checksums of bookworm's signed source index.
      sha256sum -c --quiet <<SUMS
1b4b5c8610a553d4211fa81e268b1a3b0a6339ae5444fdb7e60d7616da651970  qt6-base_$qt_version.dsc
4f14b89a9463a540fd84a6718b8519a2297119b454ef547721015a9e9019ae9e  qt6-base_6.4.2+dfsg.orig.tar.xz
d1a2621b1acb1606db7274ccdb96654564cea04af836c5b86da94e150714d16c  qt6-base_$qt_version.debian.tar.xz
SUMS
      # Checked above; dpkg-source only unpacks and applies Debian's patches.
      dpkg-source --no-check -x "qt6-base_$qt_version.dsc" "$qt/src" >"$qt/unpack.log" 2>&1
    )
    rm -rf "$qt/download" "$qt"/*.orig.tar.xz
    cmake -S "$qt/src" -B "$qt/build" -G Ninja -Wno-dev "${qt_settings[@]}" \
      >"$qt/configure.log" 2>&1 || { cat "$qt/configure.log" >&2; exit 1; }
    # The modules the headless programs link (Qt Test, and D-Bus for the keychain) and the plugins they load;
    # the other plugins (WebP pictures among them) come from the system's Qt.
    cmake --build "$qt/build" --parallel "${JOBS:-$(nproc)}" --target Core Gui Network Sql Concurrent Test DBus \
      QSQLiteDriverPlugin QOffscreenIntegrationPlugin QMinimalIntegrationPlugin QTlsBackendOpenSSLPlugin \
      QTlsBackendCertOnlyPlugin QNetworkManagerNetworkInformationPlugin QGlibNetworkInformationPlugin QJpegPlugin \
      QGifPlugin QICOPlugin >"$qt/build.log" 2>&1 || { tail -50 "$qt/build.log" >&2; exit 1; }
    echo "$qt_version ${qt_settings[*]}" >"$stamp"
  fi
  # Configured first, so that the headless test programs can be named.
  BUILD_TARGETS=quarnet_headless scripts/build.sh "${settings[@]}"
  mapfile -t programs < <(cmake --build "$BUILD_DIR" --target help | grep -oE '^tests_[a-z_]+_headless' | sort -u)
  BUILD_TARGETS="${programs[*]}" scripts/build.sh
  labels=(-L headless)
  # Only for the tests (the build's own tools are not instrumented): before the system's, the programs built
  # against the installed Qt load these libraries and plugins.
  export LD_LIBRARY_PATH="$qt/build/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  export QT_PLUGIN_PATH="$qt/build/plugins:/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/qt6/plugins"
  if ! ldd "$BUILD_DIR/tests/${programs[0]}" | grep -q "$qt/build/lib/libQt6Core.so"; then
    echo "The headless programs do not load the Qt built with ThreadSanitizer." >&2
    exit 1
  fi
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
# The libraries not built with the sanitizer (GLib and the secret service's under the keychain, SQLite, QCoro)
# order their threads where it cannot see: only what instrumented code does is judged.
export TSAN_OPTIONS="second_deadlock_stack=1:ignore_noninstrumented_modules=1:log_path=$reports/tsan:strip_path_prefix=$root/:suppressions=$supp/threads.supp:print_suppressions=0"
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
