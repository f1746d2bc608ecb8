#!/usr/bin/env bash
# The real program under Xvfb: open a WIF file from another weaving program through the
# real Open dialog, see the box of what was fitted and the imported draft, then export
# it as PNG through the real Export dialog (switching its type) and look at the picture.
set -euo pipefail
program="$1"; scratch="$2/wif_and_export"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"

e2e_start_display
rm -rf "$scratch/work"; mkdir -p "$scratch/work"
wif="$scratch/work/rose.wif"
PICTURE_WIDTH=600; PICTURE_HEIGHT=370

# 48 ends and 24 picks of a point twill on 4 shafts of a loom of 8 shafts and 8 treadles,
# sinking shed, colours on 0..999: cropped to 36 by 20, the tie-up turned rising, colour
# 1 = (204, 31, 92), 2 = (255, 255, 204).
python3 - "$wif" "$scratch/imported.json" <<'PY'
import json, sys
point = [1, 2, 3, 4, 3, 2]
lines = ["[WIF]", "Version=1.1", "Source Program=Another Loom", "[WEAVING]", "Shafts=8",
         "Treadles=8", "Rising Shed=false", "[COLOR PALETTE]", "Entries=2", "Range=0,999",
         "[COLOR TABLE]", "1=800,120,360", "2=999,999,800", "[WARP]", "Threads=48", "Color=1",
         "[WEFT]", "Threads=24", "Color=2", "[THREADING]"]
lines += ["%d=%d" % (end, point[(end - 1) % 6]) for end in range(1, 49)]
lines += ["[TIEUP]", "1=1,2", "2=2,3", "3=3,4", "4=4,1", "[TREADLING]"]
lines += ["%d=%d" % (pick, point[(pick - 1) % 6]) for pick in range(1, 25)]
open(sys.argv[1], "w", newline="").write("\r\n".join(lines) + "\r\n")
# The draft as the mapping makes it: shaft 8 - s, pedal t - 1 on row 20 - pick, the
# tie-up complemented over the 8 shafts (treadles the file lacks tied to all).
ties = {1: (1, 2), 2: (2, 3), 3: (3, 4), 4: (4, 1)}
connected = [[0 if p + 1 in ties and 8 - s in ties[p + 1] else 1 for s in range(8)] for p in range(8)]
palette = [(204, 31, 92), (255, 255, 204), (170, 0, 0), (238, 0, 0), (255, 255, 0), (255, 255, 153),
           (102, 51, 0), (255, 153, 0), (0, 0, 153), (255, 0, 255)]
json.dump(dict(shaft=[8 - point[h % 6] for h in range(36)], threadColour=[0] * 36,
               pedal=[point[(19 - r) % 6] - 1 for r in range(20)], rowColour=[1] * 20,
               connected=connected, palette=palette, currentColour=0, inverse=0),
          open(sys.argv[2], "w"))
PY

wait_for() {  # command...
    for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
    return 1
}
# Visible windows named exactly Loomwright other than the frame: the message boxes.
boxes() { xdotool search --onlyvisible --name '^Loomwright$' 2>/dev/null | grep -vx "$frame" | wc -l; }

e2e_start_program "$scratch/work"
xdotool key ctrl+w; sleep 0.5
xdotool key ctrl+o; sleep 1
e2e_screenshot "$scratch/open-dialog.png"
xdotool key ctrl+a; xdotool type --delay 20 "$wif"; xdotool key Return
wait_for test "$(boxes)" -ge 1 || { echo "no box of what was fitted"; exit 1; }
sleep 0.5
e2e_screenshot "$scratch/imported-with-box.png"
xdotool key Return
wait_for test "$(boxes)" -eq 0 || { echo "the box did not go"; exit 1; }
sleep 0.5
e2e_screenshot "$scratch/imported.png"
read -r ox oy < <(e2e_find_draft "$scratch/imported.png" 204,31,92)
python3 "$here/pixels.py" compare-picture "$scratch/imported.png" "$ox" "$oy" "$scratch/imported.json" \
    $PICTURE_WIDTH $PICTURE_HEIGHT

# Ctrl+E: the Export dialog opens on rose.wif; the weaver picks "PNG Picture" in its
# type list, which makes the name rose.png, and presses Enter.
xdotool key ctrl+e
dialog=""
wait_for bash -c "xdotool search --onlyvisible --name '^Export Draft\$' >/dev/null 2>&1" || {
    echo "the Export dialog did not open"; exit 1; }
dialog=$(xdotool search --onlyvisible --name '^Export Draft$' | head -n1)
sleep 0.5
e2e_screenshot "$scratch/export-dialog.png"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 300)) $((Y + HEIGHT - 24)) click 1; sleep 0.5
xdotool key Down Return; sleep 0.5
e2e_screenshot "$scratch/export-png-chosen.png"
xdotool key Return
wait_for test -s "$scratch/work/rose.png" || { echo "the picture was not written"; exit 1; }
[ ! -e "$scratch/work/rose.lmw" ] || { echo "the export saved the draft"; exit 1; }
# The PNG header: 617 x 387 layout pixels times 4, 8 bits a sample, colour type 2 (RGB).
python3 - "$scratch/work/rose.png" <<'PY' || exit 1
import struct, sys
head = open(sys.argv[1], "rb").read(26)
width, height, depth, kind = struct.unpack(">IIBB", head[16:26])
if head[:8] != b"\x89PNG\r\n\x1a\n" or (width, height, depth, kind) != (2468, 1548, 8, 2):
    sys.exit("not a 2468 x 1548 8-bit RGB PNG: %r" % ((width, height, depth, kind),))
PY
sleep 0.5
e2e_screenshot "$scratch/exported.png"
[ "$(boxes)" -eq 0 ] || { echo "the export showed a box"; exit 1; }
python3 "$here/pixels.py" compare-enlarged "$scratch/exported.png" "$ox" "$oy" "$scratch/work/rose.png" 4 \
    $PICTURE_WIDTH $PICTURE_HEIGHT
# The same file converted from the command line, with no display, is the same picture,
# byte for byte; its import's notes go to standard error.
env -u DISPLAY "$program" --export "$scratch/work/converted.png" "$wif" 2>"$scratch/notes" ||
    { echo "--export failed"; cat "$scratch/notes"; exit 1; }
cmp "$scratch/work/rose.png" "$scratch/work/converted.png" || { echo "--export wrote another picture"; exit 1; }
grep -q "^loomwright: $wif: Cropped to the first 36 of 48 ends and 20 of 24 picks\.$" "$scratch/notes" ||
    { echo "--export did not tell the cropping:"; cat "$scratch/notes"; exit 1; }
echo "WIF import and PNG export end to end: passed"
