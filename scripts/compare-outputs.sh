#!/usr/bin/env bash
# Runs logsplit and the headless command line on the bundled examples and the
# kept fuzz inputs, and prints one checksum line per output (files, standard
# output, standard error and exit status of every run), so that two builds can
# be compared byte for byte:
#   scripts/compare-outputs.sh BUILD_DIR > before.txt   (on one build)
#   scripts/compare-outputs.sh BUILD_DIR > after.txt    (on the other)
#   diff before.txt after.txt
# The outputs themselves are left in a temporary folder, named on stderr.
set -euo pipefail

BUILD_DIR=$(cd "${1:-build}" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
LOGSPLIT="$BUILD_DIR/converter/logsplit"
PATHWEAVE="$BUILD_DIR/ui/Pathweave"
TESTDATA="$BUILD_DIR/tests/app/pathweave_testdata"
for tool in "$LOGSPLIT" "$PATHWEAVE" "$TESTDATA"; do
    [ -x "$tool" ] || { echo "compare-outputs: $tool not found; build first" >&2; exit 1; }
done
OUT=$(mktemp -d "${TMPDIR:-/tmp}/pathweave-compare.XXXXXX")
echo "compare-outputs: outputs in $OUT" >&2
export QT_QPA_PLATFORM=offscreen

# run NAME COMMAND...: the command's standard output, standard error and exit
# status go to $OUT/NAME.{out,err,status}.
run() {
    local name=$1
    shift
    local status=0
    "$@" >"$OUT/$name.out" 2>"$OUT/$name.err" || status=$?
    echo "$status" >"$OUT/$name.status"
}

# ---- logsplit: the example logs and every text log the fuzzers keep.
mkdir -p "$OUT/logsplit"
inputs=("$ROOT"/examples/*.txt)
for dir in "$ROOT/fuzz/corpus/text_log" "$ROOT/tests/data/fuzz-regressions/text_log"; do
    for f in "$dir"/*; do [ -f "$f" ] && inputs+=("$f"); done
done
# Damaged copies of the examples (seeded, so the same on every run): lines
# dropped, doubled, cut short or with a byte changed, to reach the readers'
# error paths and their line numbers.
mkdir -p "$OUT/mutated"
python3 - "$OUT/mutated" "$ROOT"/examples/*.txt <<'PY'
import random, sys, os
out, logs = sys.argv[1], sys.argv[2:]
rng = random.Random(16)
for log in logs:
    lines = open(log, 'rb').read().split(b'\n')
    base = os.path.basename(log)[:-4]
    for k in range(40):
        m = list(lines)
        for _ in range(rng.randint(1, 4)):
            i = rng.randrange(len(m))
            op = rng.randrange(4)
            if op == 0:
                del m[i]
            elif op == 1:
                m.insert(i, m[i])
            elif op == 2:
                m[i] = m[i][:rng.randrange(len(m[i]) + 1)]
            elif m[i]:
                j = rng.randrange(len(m[i]))
                m[i] = m[i][:j] + bytes([rng.choice(b'NSEWTMU .;,-0123456789x\t')]) + m[i][j + 1:]
        open(os.path.join(out, '%s_m%02d.txt' % (base, k)), 'wb').write(b'\n'.join(m))
PY
inputs+=("$OUT"/mutated/*.txt)
for log in "${inputs[@]}"; do
    name=$(basename "$log")
    case $log in "$ROOT"/examples/* | "$OUT"/mutated/*) ;; *) name="$(basename "$(dirname "$log")")_$name" ;; esac
    mkdir -p "$OUT/logsplit/$name.d"
    cp "$log" "$OUT/logsplit/$name.d/$name"
    (cd "$OUT/logsplit/$name.d" && run "logsplit/$name" "$LOGSPLIT" "$name")
done

# ---- Pathweave, headless: the demo's project over the climb's recordings.
mkdir -p "$OUT/headless"
D="$OUT/logsplit/guichet_climb_dmm.txt.d"
P="$OUT/headless/guichet_climb.gpr"
run headless/project "$TESTDATA" project "$P" --relative \
    "$D/guichet_climb_dmm_guichet_asc_suunto_20220209_0.seg" \
    "$D/guichet_climb_dmm_guichet_asc_orux_20220209_0.seg" \
    "$D/guichet_climb_dmm_guichet_asc_strava_20220106_0.seg"
# The headless tests' project (generated tracks, one complete and one empty block).
run headless/tracks "$TESTDATA" tracks "$OUT/headless/tracks" 3 300
G="$OUT/headless/good.gpr"
run headless/good "$TESTDATA" project "$G" --relative --empty-block \
    "$OUT/headless/tracks/track_01.seg" "$OUT/headless/tracks/track_02.seg" \
    "$OUT/headless/tracks/track_03.seg"

H="$OUT/headless"
for project in guichet_climb good; do
    for blk in 1 2; do
        run "headless/${project}_merged_$blk" "$PATHWEAVE" \
            --export-merged="$H/${project}_merged_$blk.seg" --block=$blk "$H/$project.gpr"
    done
    for trk in 1 2 3 4; do
        for chain in matching merging; do
            run "headless/${project}_track_${trk}_$chain" "$PATHWEAVE" \
                --export-track="$H/${project}_track_${trk}_$chain.seg" --track=$trk \
                --chain=$chain "$H/$project.gpr"
        done
    done
    for mode in 0 1 2 3 4 5 6 7 8; do
        run "headless/${project}_mode$mode" "$PATHWEAVE" --render="$H/${project}_mode$mode.png" \
            --mode=$mode --size=1000x700 "$H/$project.gpr"
    done
    run "headless/${project}_mode0_keep" "$PATHWEAVE" \
        --render="$H/${project}_mode0_keep.png" --mode=0 --keep-proportions "$H/$project.gpr"
done
# The fuzzers' full project (every filter kind in its chains) over the climb's
# recordings where its relative track paths point.
F="$H/full"
mkdir -p "$F/rel"
cp "$ROOT/fuzz/corpus/project/full.gpr" "$F/full.gpr"
cp "$D/guichet_climb_dmm_guichet_asc_suunto_20220209_0.seg" "$F/rel/b.seg"
cp "$D/guichet_climb_dmm_guichet_asc_orux_20220209_0.seg" "$F/c.seg"
(
    cd "$F"
    for trk in 1 2 3 4; do
        for chain in matching merging; do
            run "headless/full_track_${trk}_$chain" "$PATHWEAVE" \
                --export-track="$F/track_${trk}_$chain.seg" --track=$trk --chain=$chain full.gpr
        done
    done
    for blk in 1 2 3; do
        run "headless/full_merged_$blk" "$PATHWEAVE" --export-merged="$F/merged_$blk.seg" \
            --block=$blk full.gpr
    done
    for mode in 0 5; do
        run "headless/full_mode$mode" "$PATHWEAVE" --render="$F/mode$mode.png" --mode=$mode full.gpr
    done
)
run headless/damaged "$PATHWEAVE" --render="$H/none.png" "$ROOT/README.md"

# Checksums, with the temporary folder's name taken out of the texts.
cd "$OUT"
find . -type f ! -name '*.txt' -print0 | sort -z | while IFS= read -r -d '' f; do
    case $f in
    *.out | *.err) sum=$(sed "s|$OUT|OUT|g" "$f" | sha256sum) ;;
    *) sum=$(sha256sum <"$f") ;;
    esac
    printf '%s  %s\n' "${sum%% *}" "$f"
done
