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
# Split every example text log into segment files, and the real GPX
# recordings too (logsplit takes several files; GPX is told by its content).
# The inputs are copied into the demo folder first, since logsplit writes its
# files next to its input.
LOGSPLIT="$BUILD_DIR/converter/logsplit"
if [ ! -x "$LOGSPLIT" ]; then
    echo "demo: $LOGSPLIT not found; build first (make demo does)" >&2
    exit 1
fi
mkdir -p "$DEMO_DIR"
rm -f "$DEMO_DIR"/*.seg "$DEMO_DIR"/*.gpx
for log in "$ROOT"/examples/*.txt; do
    cp "$log" "$DEMO_DIR/"
    name=$(basename "$log")
    printf 'logsplit %s: ' "$name"
    (cd "$DEMO_DIR" && "$LOGSPLIT" "$name")
done
RECORDINGS=(Guichet_asc_suunto.gpx Guichet_asc_orux.gpx Guichet_asc_strava_slow.gpx)
for gpx in "${RECORDINGS[@]}"; do
    cp "$ROOT/examples/routage/$gpx" "$DEMO_DIR/"
done
printf 'logsplit %s: ' "${RECORDINGS[*]}"
(cd "$DEMO_DIR" && "$LOGSPLIT" "${RECORDINGS[@]}" | tr '\n' ' ')
echo
echo
echo "Segment files written to $DEMO_DIR:"
for seg in "$DEMO_DIR"/*.seg; do
    points=$(( ($(stat -c %s "$seg") - 8) / 52 ))
    printf '  %-60s %5d points\n' "$(basename "$seg")" "$points"
done

# ---------------------------------------------------------------- Pathweave
# (added by the application's work: a project over the GPX recordings)
# One merging block over three recordings of the Guichet climb, all in one
# direction: the watch's full recording is the primary track, the phone's and
# the other day's the secondaries; the block matches by position and merges
# robustly (the filters of a new block), the chains are empty. The tracks are the GPX files
# themselves, stored relative to the project's folder; they lie in the grid of
# the first one (UTM zone 31 north). Then the headless forms of Pathweave
# export the merged track (as a segment file and as GPX for map tools) and
# render two views.
PATHWEAVE="$BUILD_DIR/ui/Pathweave"
TESTDATA="$BUILD_DIR/tests/app/pathweave_testdata"
if [ ! -x "$PATHWEAVE" ] || [ ! -x "$TESTDATA" ]; then
    echo "demo: $PATHWEAVE or $TESTDATA not found; build first (make demo does)" >&2
    exit 1
fi
PROJECT="$DEMO_DIR/guichet_climb.gpr"
"$TESTDATA" project "$PROJECT" --relative --new-filters \
    "$DEMO_DIR/Guichet_asc_suunto.gpx" \
    "$DEMO_DIR/Guichet_asc_orux.gpx" \
    "$DEMO_DIR/Guichet_asc_strava_slow.gpx"
echo
echo "Project (one merging block, primary + 2 secondary GPX tracks): $PROJECT"

MERGED="$DEMO_DIR/guichet_climb_merged.seg"
"$PATHWEAVE" --export-merged="$MERGED" --block=1 "$PROJECT"
echo "Merged track: $MERGED ($(( ($(stat -c %s "$MERGED") - 8) / 52 )) points)"
MERGED_GPX="$DEMO_DIR/guichet_climb_merged.gpx"
"$PATHWEAVE" --export-merged="$MERGED_GPX" --block=1 "$PROJECT"
echo "Merged track as GPX 1.1: $MERGED_GPX ($(grep -c '<trkpt ' "$MERGED_GPX") points)"
REPORT="$DEMO_DIR/guichet_climb_report.csv"
echo "Quality of the merge (also as CSV: $REPORT):"
"$PATHWEAVE" --report="$REPORT" --block=1 "$PROJECT"
for mode in 0 5; do
    png="$DEMO_DIR/guichet_climb_mode$mode.png"
    keep=()
    [ "$mode" = 0 ] && keep=(--keep-proportions)
    "$PATHWEAVE" --render="$png" --mode=$mode --size=1000x700 "${keep[@]}" "$PROJECT"
    echo "View in mode $mode ($([ "$mode" = 0 ] && echo "east x north" || echo "distance x altitude")): $png"
done
# ---------------------------------------------------------------- end of Pathweave

# ---------------------------------------------------------------- window
# With a display (and not in CI), open the desktop program on the project
# above; the demo ends when the window is closed.
echo
if [ -n "${CI:-}" ] || { [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; }; then
    echo "No display (or running in CI): skipped opening the Pathweave window."
    echo "To look at the project: $PATHWEAVE $PROJECT"
else
    echo "Opening the Pathweave window on $PROJECT (close it to end the demo)."
    "$PATHWEAVE" "$PROJECT"
fi
# ---------------------------------------------------------------- end of window
