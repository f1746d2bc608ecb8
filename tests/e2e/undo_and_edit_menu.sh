#!/usr/bin/env bash
# The real program under Xvfb: the Edit menu as a weaver meets it. A click is undone
# and redone with the keys, Clear tie-up is undone through the menu, whose Undo item
# names the step; the screen shows each state.
set -euo pipefail
program="$1"; scratch="$2/undo_and_edit_menu"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"

e2e_start_display
e2e_start_program

GREEN=0,238,0; BLACK=0,0,0; GREY=192,192,192
e2e_screenshot "$scratch/start.png"
read -r ox oy < <(e2e_find_draft "$scratch/start.png" "$GREEN")

# Threading cell of heddle 0 on shaft 0 (centre 21,26) and tie-up of pedal 0 on
# shaft 0 (centre 462,26).
e2e_click "$ox" "$oy" 21 26
e2e_click "$ox" "$oy" 462 26
sleep 0.3
e2e_screenshot "$scratch/edited.png"
python3 "$here/pixels.py" check "$scratch/edited.png" "$ox" "$oy" "21,26=$GREEN" "462,26=$BLACK"

# Ctrl+Z takes the tie back, Ctrl+Z the thread; Ctrl+Y puts the thread back.
xdotool key ctrl+z; sleep 0.3
xdotool key ctrl+z; sleep 0.3
e2e_screenshot "$scratch/undone.png"
python3 "$here/pixels.py" check "$scratch/undone.png" "$ox" "$oy" "21,26=$GREY" "462,26=$GREY"
xdotool key ctrl+y; sleep 0.3
e2e_screenshot "$scratch/redone.png"
python3 "$here/pixels.py" check "$scratch/redone.png" "$ox" "$oy" "21,26=$GREEN" "462,26=$GREY"

# Tie again, Options > Clear tie-up from the keyboard, then Edit > Undo from the menu:
# the item names the step, and the tie is back.
e2e_click "$ox" "$oy" 462 26
xdotool key alt+o; sleep 0.4; xdotool key i; sleep 0.4
e2e_screenshot "$scratch/cleared.png"
python3 "$here/pixels.py" check "$scratch/cleared.png" "$ox" "$oy" "462,26=$GREY"
xdotool key alt+e; sleep 0.5
e2e_screenshot "$scratch/edit-menu.png"
xdotool key Return; sleep 0.4
e2e_screenshot "$scratch/menu-undone.png"
python3 "$here/pixels.py" check "$scratch/menu-undone.png" "$ox" "$oy" "462,26=$BLACK" "21,26=$GREEN"
echo "undo and the Edit menu end to end: passed"
