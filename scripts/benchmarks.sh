#!/usr/bin/env bash
# Builds the benchmarks in a build of their own ($BUILD_DIR, default build-bench/) of the type the run command
# gives the user (scripts/app-build-type.sh), runs them and
# prints where the product stands: first a bare durable SQLite commit measured in this run on the same disk
# (the floor), then one line per figure a benchmark states with its budget (bench/budget.h: the budgets live
# in the benchmarks), whether it holds, and the figure counted in such commits.
# Each program's own output is kept in $BUILD_DIR/bench-results/.
#   scripts/benchmarks.sh                        # every bench/bench_*.cpp
#   JOBS=2 scripts/benchmarks.sh bench_stock     # only these programs (the floor is always measured)
# The budgets hold on an idle machine; on a busy one, read the figures against the floor of the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-bench}
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for source in bench/bench_*.cpp; do programs+=("$(basename "$source" .cpp)"); done
fi
programs=(bench_durable_commit $(printf '%s\n' "${programs[@]}" | grep -vx bench_durable_commit || true))

source scripts/app-build-type.sh
# The application the cold start launches finds its server out of reach: a loopback port nobody listens on
# (the discard port), refused at once, as a shop's connection that is down.
UNREACHABLE_API=http://127.0.0.1:9
echo "building ${programs[*]} in $BUILD_DIR ($APP_BUILD_TYPE)" >&2
mkdir -p "$BUILD_DIR"
BUILD_DIR=$BUILD_DIR BUILD_TARGETS="${programs[*]}" scripts/build.sh -DCMAKE_BUILD_TYPE="$APP_BUILD_TYPE" \
  -DQUARNET_BUILD_TESTS=ON -DQUARNET_BUILD_BENCHMARKS=ON -DQUARNET_API_BASE_URL="$UNREACHABLE_API" >"$BUILD_DIR/benchmarks-build.log" 2>&1 \
  || { tail -30 "$BUILD_DIR/benchmarks-build.log" >&2; exit 1; }

results=$BUILD_DIR/bench-results
rm -rf "$results"
mkdir -p "$results"
export QT_QPA_PLATFORM=offscreen
for program in "${programs[@]}"; do
  echo "running $program" >&2
  # Each program starts on an idle disk: what the one before wrote (a catalogue of 100,000 products) is not
  # flushed while this one measures.
  sync
  if ! "$BUILD_DIR/bench/$program" --benchmark_out="$results/$program.json" --benchmark_out_format=json \
    >"$results/$program.txt" 2>&1; then
    echo "$program failed: see $results/$program.txt" >&2
  fi
done

python3 - "$results" "${programs[@]}" <<'EOF'
import json, os, sys

results, programs = sys.argv[1], sys.argv[2:]
FLOOR = "durable_commit_floor_us"
BOUNDS = {"@max": "<=", "@min": ">="}
UNITS = [("_per_s", "/s"), ("_commits", "commits"), ("_ms", "ms"), ("_us", "us"), ("_mb", "MB")]

def runs_of(program):
    try:
        with open(os.path.join(results, program + ".json")) as f:
            return json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        return None

def unit_of(name):
    return next((u for suffix, u in UNITS if name.endswith(suffix)), "")

def text(v):
    return "%.0f" % v if abs(v) >= 100 else "%.1f" % v if abs(v) >= 10 else "%.2f" % v

def in_commits(v, unit, floor_us):
    """The figure counted in bare durable commits of this run."""
    if not floor_us or v <= 0:
        return ""
    if unit == "ms":
        return "%s commits" % text(v * 1000 / floor_us)
    if unit == "us":
        return "%s commits" % text(v / floor_us)
    if unit == "/s":
        return "%.2f commits per operation" % (1e6 / v / floor_us)
    return ""

floor_run = [r for r in (runs_of("bench_durable_commit") or []) if FLOOR in r]
floor_us = floor_run[0][FLOOR] if floor_run else None
print("durable commit floor (WAL, synchronous FULL, one row), this run: "
      + ("%.0f us" % floor_us if floor_us else "not measured"))

lines, over = [], 0
for program in programs:
    runs = runs_of(program)
    if runs is None:
        lines.append((program, "no results", "", "", "FAILED", ""))
        over += 1
        continue
    for run in runs:
        if run.get("run_type", "iteration") != "iteration":
            continue
        what = run.get("label") or program + " " + run["name"].split("/")[0]
        for key, limit in run.items():
            bound = key[-4:]
            if bound not in BOUNDS or not isinstance(limit, (int, float)):
                continue
            name = key[:-4]
            unit = unit_of(name)
            if run.get("error_occurred") or name not in run:
                lines.append((what, name, "", "", "FAILED", run.get("error_message", "")))
                over += 1
                continue
            v = run[name]
            holds = v <= limit if bound == "@max" else v >= limit
            over += not holds
            lines.append((what, name, "%s %s" % (text(v), unit),
                          "(budget %s %g %s)" % (BOUNDS[bound], limit, unit), "ok" if holds else "OVER",
                          in_commits(v, unit, floor_us)))
widths = [max((len(l[i]) for l in lines), default=0) for i in range(4)]
for l in lines:
    print("%-*s  %-*s  %*s  %-*s  %-4s  %s" % (widths[0], l[0], widths[1], l[1], widths[2], l[2], widths[3], l[3],
                                               l[4], l[5]))
print("%d figure(s) within budget, %d over or failed" % (len(lines) - over, over))
EOF
