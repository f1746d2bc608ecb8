#!/usr/bin/env bash
# The real program under Xvfb: Options > Loom size makes a 4-shaft, 6-pedal draft, which is
# designed by clicks and checked by its pixels, labels on; then it grows to 16 shafts and
# 16 pedals, each thread keeping its shaft counted from the bottom, and weaves the same.
# Last, a 16-shaft WIF file opened from the command line shows at its own size.
set -euo pipefail
program="$1"; scratch="$2/loom_sizes"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"

e2e_start_display
e2e_start_program

GREEN=0,238,0; BLUE=0,0,153; GREY=192,192,192; BLACK=0,0,0
e2e_screenshot "$scratch/start.png"
read -r ox oy < <(e2e_find_draft "$scratch/start.png" "$GREEN")

# The cells of an S-shaft, P-pedal draft: threading and tie-up rows 12 apart from y 20,
# the pedalling and pattern rows from y0 = 20 + 12 S + 9, the colour boxes right of the
# pedalling.
centres() {  # shafts pedals
    y0=$((20 + 12 * $1 + 9)); box_x=$((456 + 12 * $2 + 23))
}

e2e_loom_size 4 6
centres 4 6
# Heddle h on shaft 4 - h (counted from the bottom: the straight draw), pedal p tied to
# the shaft of heddle p for p < 4, pedals 4 and 5 to two shafts each.
for h in 0 1 2 3; do e2e_click "$ox" "$oy" $((21 + 12 * h)) $((26 + 12 * h)); done
for p in 0 1 2 3; do e2e_click "$ox" "$oy" $((462 + 12 * p)) $((26 + 12 * p)); done
e2e_click "$ox" "$oy" $((462 + 48)) 26; e2e_click "$ox" "$oy" $((462 + 48)) 38
e2e_click "$ox" "$oy" $((462 + 60)) 50; e2e_click "$ox" "$oy" $((462 + 60)) 62
# Weft in swatch 8, rows 19..14 on pedals 0..5.
e2e_click "$ox" "$oy" "$box_x" $((y0 + 12 + 24 * 8))
for k in 0 1 2 3 4 5; do e2e_click "$ox" "$oy" $((462 + 12 * k)) $((y0 + 6 + 12 * (19 - k))); done
xdotool key ctrl+l; sleep 0.6

# Row r is woven by pedal 19 - r; heddle h is on screen row h. The warp shows where the
# pedal raises the heddle's shaft.
tied() {  # pedal row
    case "$1" in 0|1|2|3) [ "$1" -eq "$2" ] ;; 4) [ "$2" -le 1 ] ;; 5) [ "$2" -ge 2 ] ;; esac
}
expect_weave() {  # shot y0
    local expect=()
    for h in 0 1 2 3; do
        for r in 14 15 16 17 18 19; do
            if tied $((19 - r)) "$h"; then c=$GREEN; else c=$BLUE; fi
            expect+=("$((21 + 12 * h)),$(($2 + 6 + 12 * r))=$c")
        done
    done
    expect+=("$((21 + 48)),$(($2 + 6 + 12 * 19))=$GREY" "21,$(($2 + 6 + 12 * 13))=$GREY")
    python3 "$here/pixels.py" check "$1" "$ox" "$oy" "${expect[@]}"
}
e2e_screenshot "$scratch/four_six.png"
expect_weave "$scratch/four_six.png" "$y0"
# The tie-up's last pedal shows its ties; nothing of the small loom's rows is left below.
python3 "$here/pixels.py" check "$scratch/four_six.png" "$ox" "$oy" \
    "$((462 + 60)),62=$BLACK" "$((462 + 60)),38=$GREY" "$((462 + 72)),26=255,255,255"

e2e_loom_size 16 16
centres 16 16
e2e_screenshot "$scratch/sixteen.png"
expect_weave "$scratch/sixteen.png" "$y0"
# The threads moved down by twelve rows: heddle 0 is on the fourth shaft from the bottom.
python3 "$here/pixels.py" check "$scratch/sixteen.png" "$ox" "$oy" \
    "21,$((26 + 12 * 12))=$GREEN" "21,26=$GREY" "$((462 + 60)),$((62 + 144))=$BLACK"
# A tie on the new top shaft of the last pedal, and a thread on it: both show.
e2e_click "$ox" "$oy" $((462 + 12 * 15)) 26
e2e_click "$ox" "$oy" $((21 + 12 * 35)) 26
sleep 0.4
e2e_screenshot "$scratch/sixteen_edited.png"
python3 "$here/pixels.py" check "$scratch/sixteen_edited.png" "$ox" "$oy" \
    "$((462 + 12 * 15)),26=$BLACK" "$((21 + 12 * 35)),26=$BLUE"

# ---- A 16-shaft, 10-treadle WIF file, opened as the program starts ------------------
kill "$program_pid"; wait "$program_pid" 2>/dev/null || true
rm -rf "$XDG_STATE_HOME"  # no recovery copies of the drafts above to offer
cp "$here/../../fuzz/corpus/wif_file/sixteen_shafts.wif" "$scratch/sixteen_shafts.wif"
(cd "$scratch" && exec "$program" sixteen_shafts.wif) &
program_pid=$!
for _ in $(seq 100); do
    frame=$(xdotool search --onlyvisible --name '^Loomwright' 2>/dev/null | head -n1) && [ -n "$frame" ] && break
    sleep 0.1
done
[ -n "$frame" ] || { echo "the frame window did not appear"; exit 1; }
sleep 1
e2e_screenshot "$scratch/wif.png"
# Ends 1 and 17 on shaft 1, the bottom row of sixteen; end 16 on shaft 16, the top row.
# Treadle 10 ties shafts 10, 11 and 14 (rows 6, 5 and 2 from the top); right of the tenth
# treadle is the gap before the current colour's box.
python3 "$here/pixels.py" check "$scratch/wif.png" "$ox" "$oy" \
    "21,$((26 + 12 * 14))=$GREY" "$((21 + 12 * 15)),26=$BLACK" "$((21 + 12 * 16)),$((26 + 12 * 15))=$BLACK" \
    "$((462 + 108)),$((26 + 12 * 6))=$BLACK" "$((462 + 108)),$((26 + 12 * 7))=$GREY" "$((462 + 120)),26=255,255,255"
python3 "$here/pixels.py" check "$scratch/wif.png" "$ox" "$oy" "21,$((26 + 12 * 15))=$BLACK" || {
    echo "(the first end's colour is not black: see $scratch/wif.png)"; exit 1; }
echo "loom sizes end to end: passed"
