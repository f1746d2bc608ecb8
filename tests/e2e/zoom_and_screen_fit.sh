#!/usr/bin/env bash
# The real program under Xvfb: a draft zoomed to 3 with Ctrl++ shows its zoom-1 picture
# enlarged, every pixel of the part in sight; and with QT_SCALE_FACTOR=2 on a
# 1600 x 1000 screen the frame fits the screen.
set -euo pipefail
program="$1"; scratch="$2/zoom_and_screen_fit"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"

# A fresh settings folder: the zoom chosen in an earlier run would be kept.
rm -rf "$scratch"
export E2E_SCREEN=1600x1000x24
e2e_start_display
QT_SCALE_FACTOR=2 e2e_start_program
read -r _ _ width height < <(xdotool getwindowgeometry --shell "$frame" | sed -n 's/^[XYWIDTHEG]*=//p' | paste -sd' ')
if [ "$width" -gt 1600 ] || [ "$height" -gt 1000 ]; then
    echo "at scale factor 2 the frame is ${width} x ${height}, larger than the 1600 x 1000 screen"; exit 1
fi
kill "$program_pid"; wait "$program_pid" 2>/dev/null || true; program_pid=""

e2e_start_program
GREEN=0,238,0
e2e_screenshot "$scratch/zoom1.png"
read -r ox oy < <(e2e_find_draft "$scratch/zoom1.png" "$GREEN")
xdotool key ctrl+shift+equal; sleep 0.3; xdotool key ctrl+shift+equal; sleep 0.8
e2e_screenshot "$scratch/zoom3.png"
# The draft stays at the client's corner, so its view starts where its client area did;
# the part left of the bars (the frame is 800 x 600) is compared.
convert "$scratch/zoom3.png" -crop "759x534+${ox}+${oy}" +repage "$scratch/zoom3_view.png"
python3 "$here/pixels.py" compare-enlarged "$scratch/zoom1.png" "$ox" "$oy" "$scratch/zoom3_view.png" 3 253 178
