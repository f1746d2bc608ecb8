#!/usr/bin/env bash
# The real program under Xvfb: one stroke of the mouse across eleven threading cells
# sets all eleven; the arrows and Space set a thread, and the cell cursor shows.
set -euo pipefail
program="$1"; scratch="$2/drag_and_keys"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"

e2e_start_display
e2e_start_program

GREEN=0,238,0; GREY=192,192,192
e2e_screenshot "$scratch/start.png"
read -r ox oy < <(e2e_find_draft "$scratch/start.png" "$GREEN")
echo "draft client origin on screen: $ox $oy"

# Threading cell (h, s) has its centre at client (21 + 12h, 26 + 12s). Pressed on heddle
# 0, shaft 2, moved in one jump to heddle 10 and released: every heddle between is set.
xdotool mousemove $((ox + 21)) $((oy + 26 + 24)); xdotool mousedown 1; sleep 0.15
xdotool mousemove $((ox + 21 + 12 * 10)) $((oy + 26 + 24)); sleep 0.15
xdotool mouseup 1; sleep 0.5
expect=()
for h in $(seq 0 10); do expect+=("$((21 + 12 * h)),$((26 + 24))=$GREEN"); done
expect+=("$((21 + 12 * 11)),$((26 + 24))=$GREY" "21,26=$GREY")
e2e_screenshot "$scratch/dragged.png"
python3 "$here/pixels.py" check "$scratch/dragged.png" "$ox" "$oy" "${expect[@]}"

# The first arrow shows the cursor on heddle 0, shaft 0; twelve to the right and five
# down reach heddle 12, shaft 5, and Space sets that thread.
xdotool key Right; sleep 0.2
for _ in $(seq 12); do xdotool key Right; done
for _ in $(seq 5); do xdotool key Down; done
xdotool key space; sleep 0.5
e2e_screenshot "$scratch/keys.png"
# The cell's centre is filled; its focus rectangle inverts every other pixel of the
# 9 x 9 square's outline (client x 161..169, y 82..90): (162, 82) is one of them.
python3 "$here/pixels.py" check "$scratch/keys.png" "$ox" "$oy" \
    "$((21 + 12 * 12)),$((26 + 12 * 5))=$GREEN" "$((21 + 12 * 12)),$((26 + 12 * 4))=$GREY" \
    "162,82=255,17,255" "161,82=$GREEN"
echo "drag and keys end to end: passed"
