#!/usr/bin/env bash
# The real program under Xvfb: design a draft with clicks, save it through the real
# Save dialog, quit, start again, open it through the real Open dialog, and compare the
# whole draft picture on screen, pixel by pixel, with the picture the layout gives.
set -euo pipefail
program="$1"; scratch="$2/save_and_reopen"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"

e2e_start_display
rm -rf "$scratch/work"; mkdir -p "$scratch/work"
file="$scratch/work/twill.lmw"
PICTURE_WIDTH=600; PICTURE_HEIGHT=370

# The draft: heddles 0..7 on shafts h mod 4 (swatch 0), a 2/2 twill tie-up (pedal p on
# shafts p and p + 1 mod 4), and rows 19..12 on pedals k mod 4 in swatch 8.
draft_json() {  # current colour
    python3 - "$1" <<'PY'
import json, sys
palette = [(0, 238, 0), (0, 85, 0), (170, 0, 0), (238, 0, 0), (255, 255, 0), (255, 255, 153),
           (102, 51, 0), (255, 153, 0), (0, 0, 153), (255, 0, 255)]
shaft = [h % 4 if h < 8 else -1 for h in range(36)]
pedal, rowColour = [-1] * 20, [0] * 20
for k in range(8):
    pedal[19 - k], rowColour[19 - k] = k % 4, 8
connected = [[0] * 8 for _ in range(8)]
for p in range(4):
    connected[p][p] = connected[p][(p + 1) % 4] = 1
print(json.dumps(dict(shaft=shaft, threadColour=[0] * 36, pedal=pedal, rowColour=rowColour,
                      connected=connected, palette=palette, currentColour=int(sys.argv[1]),
                      inverse=0)))
PY
}

wait_for() {  # command...
    for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
    return 1
}

e2e_start_program "$scratch/work"
e2e_screenshot "$scratch/start.png"
read -r ox oy < <(e2e_find_draft "$scratch/start.png" 0,238,0)
for h in $(seq 0 7); do e2e_click "$ox" "$oy" $((21 + 12 * h)) $((26 + 12 * (h % 4))); done
for p in 0 1 2 3; do
    e2e_click "$ox" "$oy" $((462 + 12 * p)) $((26 + 12 * p))
    e2e_click "$ox" "$oy" $((462 + 12 * p)) $((26 + 12 * ((p + 1) % 4)))
done
e2e_click "$ox" "$oy" 579 $((137 + 24 * 8))
for k in $(seq 0 7); do e2e_click "$ox" "$oy" $((462 + 12 * (k % 4))) $((131 + 12 * (19 - k))); done
sleep 0.5
e2e_screenshot "$scratch/designed.png"
draft_json 8 > "$scratch/designed.json"
python3 "$here/pixels.py" compare-picture "$scratch/designed.png" "$ox" "$oy" "$scratch/designed.json" \
    $PICTURE_WIDTH $PICTURE_HEIGHT

# Ctrl+S on an untitled draft opens the Save dialog; type the full path and press Enter.
xdotool key ctrl+s; sleep 1
e2e_screenshot "$scratch/save-dialog.png"
xdotool key ctrl+a; xdotool type --delay 20 "$file"; xdotool key Return
wait_for test -s "$file" || { echo "the draft was not saved"; exit 1; }
[ "$(wc -l < "$file")" -eq 254 ] || { echo "the saved file does not have 254 lines"; exit 1; }

# Quit: the draft is saved, so no question is asked and the program ends.
xdotool key ctrl+q
wait_for bash -c "! kill -0 $program_pid 2>/dev/null" || { echo "the program did not end"; exit 1; }
wait "$program_pid" || { echo "the program ended with an error"; exit 1; }
program_pid=""

# Start again, close the new untitled draft, open the file.
e2e_start_program "$scratch/work"
xdotool key ctrl+w; sleep 0.5
xdotool key ctrl+o; sleep 1
e2e_screenshot "$scratch/open-dialog.png"
xdotool key ctrl+a; xdotool type --delay 20 "$file"; xdotool key Return
sleep 1
title=$(xdotool getwindowname "$frame")
e2e_screenshot "$scratch/reopened.png"
read -r ox oy < <(e2e_find_draft "$scratch/reopened.png" 0,238,0)
draft_json 0 > "$scratch/reopened.json"
python3 "$here/pixels.py" compare-picture "$scratch/reopened.png" "$ox" "$oy" "$scratch/reopened.json" \
    $PICTURE_WIDTH $PICTURE_HEIGHT
echo "save and reopen end to end: passed ($title)"
