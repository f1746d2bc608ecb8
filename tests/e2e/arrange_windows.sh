#!/usr/bin/env bash
# The real program under Xvfb: four drafts cascaded, then the front ones closed one by
# one; each draft that comes to the front shows its whole picture on screen, also the
# parts that were covered when the cascade resized it.
set -euo pipefail
program="$1"; scratch="$2/arrange_windows"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"

e2e_start_display
e2e_start_program

GREEN=0,238,0
# File > New three times.
for _ in 1 2 3; do xdotool key alt+f; sleep 0.3; xdotool key n; sleep 0.4; done
# Window > Cascade.
xdotool key alt+w; sleep 0.3; xdotool key c; sleep 0.6

# An empty draft, as the layout's formulas draw it (tests/e2e/pixels.py).
PICTURE_WIDTH=600; PICTURE_HEIGHT=370
python3 - > "$scratch/empty.json" <<'PY'
import json
palette = [(0, 238, 0), (0, 85, 0), (170, 0, 0), (238, 0, 0), (255, 255, 0), (255, 255, 153),
           (102, 51, 0), (255, 153, 0), (0, 0, 153), (255, 0, 255)]
print(json.dumps(dict(shaft=[-1] * 36, threadColour=[0] * 36, pedal=[-1] * 20, rowColour=[0] * 20,
                      connected=[[0] * 8 for _ in range(8)], palette=palette, currentColour=0, inverse=0)))
PY

previous=""
for step in 1 2 3 4; do
    e2e_screenshot "$scratch/front$step.png"
    read -r ox oy < <(e2e_find_draft "$scratch/front$step.png" "$GREEN")
    echo "front draft $step at $ox $oy"
    [ "$ox $oy" != "$previous" ] || { echo "the front draft did not change"; exit 1; }
    python3 "$here/pixels.py" compare-picture "$scratch/front$step.png" "$ox" "$oy" "$scratch/empty.json" \
        $PICTURE_WIDTH $PICTURE_HEIGHT
    previous="$ox $oy"
    # Ctrl+F4 closes the front draft (unchanged: no question).
    [ "$step" -lt 4 ] && { xdotool key ctrl+F4; sleep 0.6; }
done
echo "arranged windows end to end: passed"
