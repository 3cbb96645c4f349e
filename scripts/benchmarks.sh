#!/usr/bin/env bash
# Builds the benchmarks in an optimised build of their own ($BUILD_DIR, default build-bench/), runs them and
# prints where the product stands: one line per figure of the performance goals, with its budget, whether it
# holds, and the figure counted in bare durable SQLite commits measured in the same run on the same disk.
# Each benchmark's own output is kept in $BUILD_DIR/bench-results/.
#   scripts/benchmarks.sh                       # every benchmark of the figures
#   JOBS=2 scripts/benchmarks.sh bench_stock    # only these programs (the other figures read "not measured")
# The figures hold on an idle machine; on a busy one, compare them with the commit of the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-bench}
programs=(bench_local_queue bench_sales bench_stock bench_stock_overview bench_comptage_par_scan bench_catalog
  bench_counter bench_index_des_codes)
if [ $# -gt 0 ]; then programs=("$@"); fi

BUILD_DIR=$BUILD_DIR BUILD_TARGETS="${programs[*]}" scripts/build.sh -DCMAKE_BUILD_TYPE=Release \
  -DQUARNET_BUILD_TESTS=ON -DQUARNET_BUILD_BENCHMARKS=ON >/dev/null

results=$BUILD_DIR/bench-results
rm -rf "$results"
mkdir -p "$results"
export QT_QPA_PLATFORM=offscreen
for program in "${programs[@]}"; do
  echo "running $program" >&2
  if ! "$BUILD_DIR/bench/$program" --benchmark_out="$results/$program.json" --benchmark_out_format=json \
    >"$results/$program.txt" 2>&1; then
    echo "$program failed: see $results/$program.txt" >&2
  fi
done

python3 - "$results" <<'EOF'
import json, os, re, sys

results = sys.argv[1]
runs = {}
for name in os.listdir(results):
    if name.endswith(".json"):
        try:
            with open(os.path.join(results, name)) as f:
                runs[name[:-5]] = json.load(f).get("benchmarks", [])
        except (OSError, ValueError):
            pass

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

def find(program, pattern):
    for run in runs.get(program, []):
        if re.search(pattern, run.get("name", "")) and run.get("run_type", "iteration") == "iteration":
            return run
    return None

def value(program, pattern, counter):
    """A counter of the benchmark, or its time per iteration in ms when counter is None."""
    run = find(program, pattern)
    if run is None or run.get("error_occurred"):
        return None
    if counter is None:
        return run["real_time"] * TO_MS[run.get("time_unit", "ns")]
    for key in ([counter] if isinstance(counter, str) else counter):
        if key in run:
            return float(run[key])
    return None

floor_us = value("bench_local_queue", r"^BM_QueueBudget", "durable_commit_us")
if floor_us is None:
    floor_us = value("bench_sales", r"^BM_RecordSaleBudget", "durable_commit_us")

# (figure, program, benchmark name pattern, counter (None: time per iteration), unit, budget, "max" or "min")
figures = [
    ("search as you type, 100,000 products, p95 per keystroke", "bench_catalog", r"^BM_SearchOver100000Products",
        "p95_ms", "ms", 10, "max"),
    ("catalogue refresh, 20,000 products", "bench_catalog", r"^BM_RefreshReplaces20000Products", "total_ms", "ms",
        2000, "max"),
    ("catalogue refresh, longest block of the interface", "bench_catalog", r"^BM_RefreshReplaces20000Products",
        ["max_blocked_ms", "longest_block_ms", "ui_blocked_ms"], "ms", 50, "max"),
    ("stock: recent entry of a product, beside 50,000 sent, p95", "bench_stock", r"^BM_SaisieRecente", "p95_ms",
        "ms", 20, "max"),
    ("stock: unsent movements, beside 50,000 sent, p95", "bench_stock", r"^BM_MouvementsNonEnvoyes", "p95_ms", "ms",
        20, "max"),
    ("stock: pending movements count, beside 50,000 sent, p95", "bench_stock", r"^BM_PendingMovementsCount",
        "p95_ms", "ms", 20, "max"),
    ("stock overview, first rows (20,000 products)", "bench_stock_overview", r"^BM_PremieresLignes", None, "ms",
        300, "max"),
    ("stock overview, search keystroke p95", "bench_stock_overview", r"^BM_ToucheDeRecherche", "p95_ms", "ms", 30,
        "max"),
    ("counting by scan, next scan p95 (50,000 products)", "bench_comptage_par_scan", r"^BM_ScanSuivant", "p95_ms",
        "ms", 30, "max"),
    ("counter, scan to cart p95 (100,000 products)", "bench_counter", r"^BM_ScanToCart", "p95_ms", "ms", 30, "max"),
    ("counter, opening warm until ready to scan (100,000 products)", "bench_counter",
        r"^BM_\w*(Open|Ouverture|Ouvrir)\w*", ["ready_ms", "total_ms"], "ms", 1500, "max"),
    ("sending pass, operations per second on loopback", "bench_local_queue", r"^BM_QueueBudget", "pass_ops_per_s",
        "op/s", 500, "min"),
    ("queueing one operation", "bench_local_queue", r"^BM_QueueBudget", "enqueue_us", "us", None, "max"),
    ("recording a 20-line sale", "bench_sales", r"^BM_RecordSaleBudget", "record_sale_us", "us", None, "max"),
]
# Budgets counted in durable commits (the figure's own budget is its ratio to the commit of the same run).
commit_budgets = {"queueing one operation": 5, "recording a 20-line sale": 10}

def ms_of(v, unit):
    return v / 1000.0 if unit == "us" else v if unit == "ms" else None

def text(v, unit):
    return ("%.0f" % v if v >= 100 else "%.1f" % v if v >= 10 else "%.2f" % v) + " " + unit

print("durable commit (WAL, synchronous FULL, one row), same run: "
      + ("%.0f us" % floor_us if floor_us is not None else "not measured"))
width = max(len(f[0]) for f in figures)
over = 0
for name, program, pattern, counter, unit, budget, sense in figures:
    v = value(program, pattern, counter)
    if v is None:
        print("%-*s  not measured" % (width, name))
        continue
    ms = ms_of(v, unit)
    commits = (ms * 1000.0 / floor_us) if (ms is not None and floor_us) else None
    if unit == "op/s" and floor_us:
        commits = 1e6 / v / floor_us
    if budget is None and name in commit_budgets:
        limit = commit_budgets[name]
        holds = commits is not None and commits <= limit
        budget_text = "<= %d commits" % limit
    else:
        holds = v <= budget if sense == "max" else v >= budget
        budget_text = ("<= " if sense == "max" else ">= ") + text(budget, unit)
    if not holds:
        over += 1
    in_commits = ("%.1f commits%s" % (commits, " per operation" if unit == "op/s" else "")) if commits else ""
    print("%-*s  %10s  budget %-16s %-5s %s" % (width, name, text(v, unit), budget_text,
                                                  "ok" if holds else "OVER", in_commits))
print("%d figure(s) over budget" % over)
EOF
