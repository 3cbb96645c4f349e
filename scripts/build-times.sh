#!/usr/bin/env bash
# Times a clean install + configure + build + test run, as the test command does it but in a folder of
# its own and with the compiler cache off, then prints where the build's time went, from Ninja's log:
# compile (product and tests), moc, precompiled headers, links; and the build folder's size.
#   scripts/build-times.sh            # on every core
#   JOBS=2 taskset -c 0,1 scripts/build-times.sh
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build-times}
jobs=${JOBS:-$(nproc)}
rm -rf "$dir"
now() { date +%s.%N; }
t0=$(now)
scripts/install-deps.sh
t1=$(now)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Check >/dev/null
t2=$(now)
# The build's processor time (user + system, every process it started) does not grow when other work
# shares the machine, unlike the summed durations of its steps below.
TIMEFORMAT='%U %S'
cpu=$( { time CCACHE_DISABLE=1 cmake --build "$dir" --parallel "$jobs" >/dev/null; } 2>&1 | tail -1)
t3=$(now)
# A build with nothing to do, then one after touching a header that most sources read.
noop=$( { time CCACHE_DISABLE=1 cmake --build "$dir" --parallel "$jobs" >/dev/null; } 2>&1 | tail -1)
touch src/core/time/clock.h
tc0=$(now)
CCACHE_DISABLE=1 cmake --build "$dir" --parallel "$jobs" >/dev/null
tc1=$(now)
QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" --parallel "$jobs" >/dev/null || echo "some tests failed"
t4=$(now)

printf 'jobs %s\n' "$jobs"
echo "$cpu" | awk '{ printf "build cpu %5.1f s (user %.1f, system %.1f)\n", $1 + $2, $1, $2 }'
echo "$noop" | awk '{ printf "no-op build cpu %5.2f s\n", $1 + $2 }'
awk -v a="$tc0" -v b="$tc1" 'BEGIN { printf "rebuild after touching src/core/time/clock.h %.1f s\n", b - a }'
awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v e="$t4" 'BEGIN {
  printf "install %7.1f s\nconfigure %5.1f s\nbuild %9.1f s\ntest %10.1f s\ntotal %9.1f s\n", b-a, c-b, d-c, e-d, e-a }'
# Ninja logs one line per output; a step with several outputs counts once.
awk 'NR == 1 { next }
{
  key = $1 " " $2 " " $5; if (key in seen) next; seen[key] = 1
  d = ($2 - $1) / 1000.0; out = $4; kind = "other"
  if (out ~ /^layers\//) kind = "layers-check"
  else if (out ~ /\.gch$/) kind = "pch"
  else if (out ~ /_autogen\/timestamp$/ || out ~ /_autogen\/.*\.cpp$/) kind = "moc"
  else if (out ~ /_autogen\/.*\.cpp\.o$/) kind = "moc-compile"
  else if (out ~ /qrc_.*\.cpp(\.o)?$/) kind = "rcc"
  else if (out ~ /\.o$/) kind = (out ~ /^tests\// ? "compile-tests" : "compile")
  else if (out ~ /\.(a|so)(\.[0-9.]+)?$/ || out !~ /\./) kind = "link"
  sum[kind] += d; n[kind]++; total += d
}
END {
  printf "\n%-14s %6s %10s %6s   (seconds summed over parallel steps)\n", "step", "count", "seconds", "share"
  for (k in sum) printf "%-14s %6d %10.1f %5.1f%%\n", k, n[k], sum[k], 100 * sum[k] / total
  printf "%-14s %6s %10.1f\n", "all", "", total
}' "$dir/.ninja_log"
printf '\nbuild folder %s\n' "$(du -sh "$dir" | cut -f1)"
