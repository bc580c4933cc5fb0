#!/usr/bin/env bash
# Times the headless export of a merged track: one block with a primary and 9
# secondary tracks of 10,000 points each (default filters, empty chains).
# Prints the wall time and the peak memory of the Pathweave process.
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
import resource, subprocess, sys, time
pathweave, work = sys.argv[1], sys.argv[2]
start = time.perf_counter()
run = subprocess.run([pathweave, f"--export-merged={work}/merged.seg", "--block=1",
                      f"{work}/bench.gpr"], capture_output=True, text=True)
elapsed = time.perf_counter() - start
peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
if run.returncode != 0:
    sys.exit(f"export failed ({run.returncode}): {run.stderr.strip()}")
print(f"export-merged: {elapsed:.2f} s wall, peak memory {peak_kib / 1024:.0f} MiB")
PY
