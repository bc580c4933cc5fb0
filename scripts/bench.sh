#!/usr/bin/env bash
# Runs every benchmark built under BUILD_DIR/bench and prints its figures.
set -euo pipefail
BUILD_DIR=${1:-build}
if [ ! -d "$BUILD_DIR/bench" ]; then
    echo "no benchmarks under $BUILD_DIR/bench (configure with -DPATHWEAVE_BUILD_BENCH=ON and build)" >&2
    exit 1
fi
status=0
found=0
while IFS= read -r -d '' program; do
    found=1
    echo "== ${program#"$BUILD_DIR"/}"
    "$program" || status=1
    echo
done < <(find "$BUILD_DIR/bench" -type f \( -name '*_bench' -o -name '*_peak_memory' \) -perm -u+x -print0 | sort -z)
# Benchmarks that time whole programs are scripts beside the sources.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
for script in "$ROOT"/bench/*/*_bench.sh; do
    [ -f "$script" ] || continue
    echo "== ${script#"$ROOT"/}"
    bash "$script" "$BUILD_DIR" || status=1
    echo
done
if [ "$found" = 0 ]; then
    echo "no benchmark programs found under $BUILD_DIR/bench" >&2
    exit 1
fi
exit $status
