#!/usr/bin/env bash
# The demo on the bundled example logs: `make demo` builds, then runs
#   scripts/demo.sh BUILD_DIR
# Everything the demo writes goes to BUILD_DIR/demo; examples/ stays untouched.
set -euo pipefail

BUILD_DIR=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
DEMO_DIR="$BUILD_DIR/demo"

# ---------------------------------------------------------------- logsplit
# Split every example log into segment files. The logs are copied into the
# demo folder first, since logsplit writes its files next to its input.
LOGSPLIT="$BUILD_DIR/converter/logsplit"
if [ ! -x "$LOGSPLIT" ]; then
    echo "demo: $LOGSPLIT not found; build first (make demo does)" >&2
    exit 1
fi
mkdir -p "$DEMO_DIR"
rm -f "$DEMO_DIR"/*.seg
for log in "$ROOT"/examples/*.txt; do
    cp "$log" "$DEMO_DIR/"
    name=$(basename "$log")
    printf 'logsplit %s: ' "$name"
    (cd "$DEMO_DIR" && "$LOGSPLIT" "$name")
done
echo
echo "Segment files written to $DEMO_DIR:"
for seg in "$DEMO_DIR"/*.seg; do
    points=$(( ($(stat -c %s "$seg") - 8) / 52 ))
    printf '  %-60s %5d points\n' "$(basename "$seg")" "$points"
done

# ---------------------------------------------------------------- Pathweave
# (added by the application's work: a project over the segment files above)
