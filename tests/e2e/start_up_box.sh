#!/usr/bin/env bash
# A file from the command line that cannot be read: its box sits over the shown frame and
# in front of it, not where the frame was before the window manager placed it (the
# screen's corner). A least window manager places the frame at (200, 150), as a desktop's
# would place it somewhere of its own choosing.
set -euo pipefail
program="$1"; scratch="$2/start_up_box"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"
wm="$(dirname "$program")/loomwright_placing_wm"
[ -x "$wm" ] || { echo "no $wm (built where Xlib's headers are): skipped"; exit 77; }

e2e_start_display
"$wm" & wm_pid=$!
trap 'kill $wm_pid 2>/dev/null; e2e_stop' EXIT
sleep 0.3
(cd "$scratch" && exec "$program" "$scratch/missing.lmw") &
program_pid=$!
windows=""
for _ in $(seq 100); do
    windows=$(xdotool search --onlyvisible --name '^Loomwright$' 2>/dev/null || true)
    [ "$(echo "$windows" | grep -c .)" -ge 2 ] && break
    sleep 0.1
done
[ "$(echo "$windows" | grep -c .)" -ge 2 ] || { echo "FAIL: no frame and box"; exit 1; }
sleep 0.5
e2e_screenshot "$scratch/start-up-box.png"

# The frame is the larger window.
geometry=($(for w in $windows; do
    eval "$(xdotool getwindowgeometry --shell "$w")"; echo "$((WIDTH * HEIGHT)) $X $Y $WIDTH $HEIGHT"
done | sort -rn | head -n2 | cut -d' ' -f2-))
read -r fx fy fw fh bx by bw bh <<< "${geometry[*]}"
echo "frame ${fw}x$fh at $fx,$fy; box ${bw}x$bh at $bx,$by"
[ "$fx" -eq 200 ] && [ "$fy" -eq 150 ] || { echo "FAIL: the window manager did not place the frame"; exit 1; }
cx=$((bx + bw / 2)); cy=$((by + bh / 2))
# The box's centre in the middle half of the frame, each way.
if [ "$cx" -lt $((fx + fw / 4)) ] || [ "$cx" -gt $((fx + 3 * fw / 4)) ] ||
   [ "$cy" -lt $((fy + fh / 4)) ] || [ "$cy" -gt $((fy + 3 * fh / 4)) ]; then
    echo "FAIL: the box's centre $cx,$cy is not over the frame's middle"; exit 1
fi
# In front of the frame: the box's OK button row shows, not the frame's grey client area.
python3 - "$scratch/start-up-box.png" "$bx" "$by" "$bw" "$bh" <<'PY' || exit 1
import subprocess, sys
png, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:])
raw = subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "rgb:-"],
                     capture_output=True, check=True).stdout
grey = sum(1 for i in range(0, len(raw), 3) if raw[i:i + 3] == bytes([160, 160, 160]))
if grey > w * h // 2:
    sys.exit("FAIL: the box is hidden behind the frame")
PY
echo "the start-up box sits over the frame"
