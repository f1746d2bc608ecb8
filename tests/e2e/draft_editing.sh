#!/usr/bin/env bash
# The real program under Xvfb: design a draft with mouse clicks, check the drawdown's
# pixels on screen, then change it with an accelerator, Tab and a menu command.
set -euo pipefail
program="$1"; scratch="$2/draft_editing"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"

e2e_start_display
e2e_start_program

GREEN=0,238,0; BLUE=0,0,153; GREY=192,192,192
e2e_screenshot "$scratch/start.png"
read -r ox oy < <(e2e_find_draft "$scratch/start.png" "$GREEN")
echo "draft client origin on screen: $ox $oy"

# Threading: heddle h on shaft h, for h 0..3, in the current colour (swatch 0, green).
for h in 0 1 2 3; do e2e_click "$ox" "$oy" $((21 + 12 * h)) $((26 + 12 * h)); done
# Tie-up: pedal p tied to shaft p.
for p in 0 1 2 3; do e2e_click "$ox" "$oy" $((462 + 12 * p)) $((26 + 12 * p)); done
# Weft colour: swatch 8 (dark blue), then pedalling rows 19..16 on pedals 0..3.
e2e_click "$ox" "$oy" 579 $((137 + 24 * 8))
for k in 0 1 2 3; do e2e_click "$ox" "$oy" $((462 + 12 * k)) $((131 + 12 * (19 - k))); done
sleep 0.5

# Pattern cell (h, r) is filled at client x 15+12h..26+12h, y 125+12r..136+12r; its
# centre is (21 + 12h, 131 + 12r). Row r uses pedal 19 - r; the warp shows where the
# pedal is tied to the heddle's shaft, that is where h == 19 - r.
expect=()
for h in 0 1 2 3; do
    for r in 16 17 18 19; do
        if [ $h -eq $((19 - r)) ]; then c=$GREEN; else c=$BLUE; fi
        expect+=("$((21 + 12 * h)),$((131 + 12 * r))=$c")
    done
done
expect+=("$((21 + 12 * 4)),$((131 + 12 * 19))=$GREY" "21,$((131 + 12 * 15))=$GREY")
e2e_screenshot "$scratch/designed.png"
python3 "$here/pixels.py" check "$scratch/designed.png" "$ox" "$oy" "${expect[@]}"

# Ctrl+R repeats the threading to the right: heddle 4 weaves like heddle 0.
xdotool key ctrl+r; sleep 0.5
e2e_screenshot "$scratch/duplicated.png"
python3 "$here/pixels.py" check "$scratch/duplicated.png" "$ox" "$oy" \
    "$((21 + 48)),$((131 + 12 * 19))=$GREEN" "$((21 + 48)),$((131 + 12 * 18))=$BLUE"

# Tab shows the reverse side: warp and weft swap.
xdotool key Tab; sleep 0.5
e2e_screenshot "$scratch/reverse.png"
python3 "$here/pixels.py" check "$scratch/reverse.png" "$ox" "$oy" \
    "21,$((131 + 12 * 19))=$BLUE" "21,$((131 + 12 * 18))=$GREEN"

# Options > Clear threading through the keyboard: the pattern empties.
xdotool key alt+o; sleep 0.4; xdotool key t; sleep 0.5
e2e_screenshot "$scratch/cleared.png"
python3 "$here/pixels.py" check "$scratch/cleared.png" "$ox" "$oy" \
    "21,$((131 + 12 * 19))=$GREY" "21,26=$GREY"
echo "draft editing end to end: passed"
