#!/usr/bin/env bash
# Times the headless export of a merged track: one block with a primary and 9
# secondary tracks of 10,000 points each (default filters, empty chains), with
# one thread (--jobs=1, the old order) and with one per processor. Prints wall
# time, CPU time and the peak memory of the Pathweave process for each.
#
#   bash bench/app/export_merged_bench.sh [BUILD_DIR] [POINTS] [SECONDARIES]
set -euo pipefail
build=${1:-build}
points=${2:-10000}
secondaries=${3:-9}
pathweave="$build/ui/Pathweave"
testdata="$build/tests/app/pathweave_testdata"
for tool in "$pathweave" "$testdata"; do
    [[ -x $tool ]] || { echo "missing $tool: build the project first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$testdata" tracks "$work/tracks" $((secondaries + 1)) "$points" >/dev/null
"$testdata" project "$work/bench.gpr" "$work"/tracks/track_*.seg

python3 - "$pathweave" "$work" <<'PY'
import os, subprocess, sys, time
pathweave, work = sys.argv[1], sys.argv[2]
cores = len(os.sched_getaffinity(0))
rows = []
for jobs in (1, cores):
    start = time.perf_counter()
    proc = subprocess.Popen([pathweave, f"--export-merged={work}/merged_{jobs}.seg", "--block=1",
                             f"--jobs={jobs}", f"{work}/bench.gpr"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    err = proc.stderr.read()
    if status != 0:
        sys.exit(f"export failed ({status}): {err.strip()}")
    rows.append((jobs, elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024))
same = open(f"{work}/merged_1.seg", "rb").read() == open(f"{work}/merged_{cores}.seg", "rb").read()
print(f"export-merged, 1 primary + secondaries of the same length ({cores} processors)")
print(f"{'jobs':>5} {'wall s':>8} {'CPU s':>8} {'peak MiB':>9} {'speed-up':>9}")
for jobs, wall, cpu, peak in rows:
    print(f"{jobs:>5} {wall:>8.2f} {cpu:>8.2f} {peak:>9.0f} {rows[0][1] / wall:>8.1f}x")
print("outputs identical" if same else "OUTPUTS DIFFER")
if not same:
    sys.exit(1)
PY
