#!/usr/bin/env bash
# The real program prints a draft with Ctrl+P on a real CUPS queue, on the small loom, at 16
# shafts and 16 pedals, and at 4 shafts and 6 pedals: a cupsd of the test's
# own with a cups-pdf queue as the default printer. The PDF that cups-pdf writes is
# turned back into pixels and checked, and a screenshot is taken while the printing
# dialog shows. Needs root (cups-pdf runs as a root backend), cupsd, lpadmin, cups-pdf,
# Xvfb, xdotool, ImageMagick, pdftoppm and a C compiler; skipped (77) without them.
set -euo pipefail
program="$1"; scratch="$2/print_cups"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"

skip() { echo "$1: skipped"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "not root"
for tool in cupsd lpadmin lpinfo lpstat pdftoppm cc; do
    command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || skip "$tool missing"
done
export PATH="$PATH:/usr/sbin"
[ -x /usr/lib/cups/backend/cups-pdf ] || skip "the cups-pdf backend is missing"
command -v Xvfb >/dev/null || skip "Xvfb missing"

rm -rf "$scratch"
mkdir -p "$scratch"
cups="$scratch/cups"
mkdir -p "$cups/conf/ppd" "$cups/spool/tmp" "$cups/cache" "$cups/state" "$cups/log"
export CUPS_SERVER="$cups/cups.sock"

# ---- A cupsd of our own, on a private socket, with its own folders ----------------
source "$here/cups_server.bash"
cups_write_conf "$cups" /usr/lib/cups "PreserveJobFiles Yes"

cupsd_pid=""
stop_all() {
    # The program may ask about its unsaved draft on SIGTERM: it is not waited for long.
    if [ -n "${program_pid:-}" ]; then
        kill "$program_pid" 2>/dev/null || true
        for _ in $(seq 30); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
        program_pid=""
    fi
    e2e_stop
    if [ -n "$cupsd_pid" ]; then kill "$cupsd_pid" 2>/dev/null; wait "$cupsd_pid" 2>/dev/null || true; fi
    return 0
}
trap stop_all EXIT
trap 'exit 143' TERM INT

cupsd -f -c "$cups/conf/cupsd.conf" -s "$cups/conf/cups-files.conf" &
cupsd_pid=$!
for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.1; done
lpstat -r | grep -q "is running" || { echo "cupsd did not start"; cat "$cups/log/error_log"; exit 1; }

ppd=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF_opt\.ppd/ {print $1; exit}')
[ -n "$ppd" ] || ppd=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF/ {print $1; exit}')
[ -n "$ppd" ] || skip "no cups-pdf driver"
# The queue's A4 says it cannot print the outer 18 points left and right, 54 at the
# bottom and 36 at the top: the picture must start 18 and 36 points (75 and 150 pixels
# at 300 dpi) in from the paper's top-left corner.
ppd_file=$(find /usr/share/ppd /usr/share/cups/model -name 'CUPS-PDF_opt.ppd' 2>/dev/null | head -n1)
[ -n "$ppd_file" ] || skip "the cups-pdf PPD file is missing"
sed 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "18 54 577 806"|' "$ppd_file" >"$scratch/queue.ppd"
grep -q '"18 54 577 806"' "$scratch/queue.ppd" || { echo "could not set the queue's margins"; exit 1; }
lpadmin -p loomwright-pdf -v cups-pdf:/ -P "$scratch/queue.ppd" -E 2>/dev/null
lpadmin -d loomwright-pdf
lpstat -d | grep -q loomwright-pdf || { echo "the queue is not the default"; exit 1; }

# cups-pdf writes to its Out folder, ${HOME} being the job owner's home folder.
owner_home=$(getent passwd "$(id -un)" | cut -d: -f6)
out_dir=$(awk '$1 == "Out" {print $2}' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n1)
out_dir=${out_dir:-'${HOME}/PDF'}
out_dir=${out_dir//'${HOME}'/$owner_home}
anon_dir=$(awk '$1 == "AnonDirName" {print $2}' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n1)
anon_dir=${anon_dir:-/var/spool/cups-pdf/ANONYMOUS}
mkdir -p "$out_dir"
# Runs of this test at the same time would share that folder: one at a time.
exec 9>/tmp/loomwright-e2e-print_cups.lock
flock -w 250 9 || { echo "another print test holds the lock"; exit 1; }
list_pdfs() { find "$out_dir" "$anon_dir" -maxdepth 1 -name '*.pdf' 2>/dev/null | sort; }
list_pdfs >"$scratch/before.txt"

# The job is handed to CUPS only at its end: holding that hand-over back for a moment
# (well inside its time limit) keeps the printing dialog on screen long enough for a
# screenshot, while the program goes on painting.
cat >"$scratch/slow_handover.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>
typedef struct _http_s http_t;
int cupsFinishDocument(http_t* http, const char* name)
{
    /* The program loads libcups on its own (RTLD_LOCAL), so the real function is
       looked up in that library, not in the global scope. */
    void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
    int (*real)(http_t*, const char*) = (int (*)(http_t*, const char*))dlsym(cups, "cupsFinishDocument");
    usleep(1500 * 1000);
    return real(http, name);
}
EOF
cc -shared -fPIC -o "$scratch/slow_handover.so" "$scratch/slow_handover.c" -ldl

# ---- The program under Xvfb ---------------------------------------------------------
e2e_start_display
trap stop_all EXIT
export LD_PRELOAD="$scratch/slow_handover.so"
e2e_start_program
unset LD_PRELOAD

GREEN=0,238,0; BLUE=0,0,153
e2e_screenshot "$scratch/start.png"
read -r ox oy < <(e2e_find_draft "$scratch/start.png" "$GREEN")
echo "draft client origin on screen: $ox $oy"
# Heddle 0 on shaft 0 in green; then swatch 8 (dark blue) becomes the current colour.
e2e_click "$ox" "$oy" 21 26
e2e_click "$ox" "$oy" 21 26
e2e_click "$ox" "$oy" 579 $((137 + 24 * 8))
sleep 0.3

xdotool windowfocus --sync "$frame" 2>/dev/null || xdotool windowfocus "$frame"
sleep 0.2
xdotool key ctrl+p
# The dialog carries the program's title; the frame is the other window of that name.
dialog=$(e2e_wait_for_other_window 20)
[ -n "$dialog" ] || { echo "the printing dialog did not show"; exit 1; }
sleep 0.5
e2e_screenshot "$scratch/dialog.png"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
echo "printing dialog at $X,$Y size ${WIDTH}x$HEIGHT"
colours=$(convert "$scratch/dialog.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -unique-colors -format '%w' info:)
echo "the dialog shows $colours colours"
[ "$colours" -ge 3 ] || { echo "the printing dialog is blank"; exit 1; }

# ---- The PDF that the queue wrote ---------------------------------------------------
# Waits for the queue's next PDF, renders it at 300 dpi as $scratch/NAME.png.
take_printed() {  # name
    local pdf=""
    for _ in $(seq 300); do
        pdf=$(comm -13 "$scratch/before.txt" <(list_pdfs) | head -n1)
        [ -n "$pdf" ] && break
        sleep 0.1
    done
    [ -n "$pdf" ] || { echo "no PDF from cups-pdf"; tail -n 20 "$cups/log/error_log"; exit 1; }
    # cups-pdf makes the file first and fills it afterwards: wait for the job to finish.
    for _ in $(seq 100); do [ -z "$(lpstat -o loomwright-pdf 2>/dev/null)" ] && break; sleep 0.1; done
    local size=-1 now
    for _ in $(seq 50); do
        now=$(stat -c %s "$pdf"); [ "$now" -gt 0 ] && [ "$now" = "$size" ] && break; size=$now; sleep 0.2
    done
    echo "cups-pdf wrote $pdf"
    cp "$pdf" "$scratch/$1.pdf"
    rm -f "$pdf"
    pdftoppm -r 300 -aa no -aaVector no -singlefile -png "$scratch/$1.pdf" "$scratch/$1" 2>/dev/null
}

# The picture's origin and scale from the green thread fill at layout (17, FILL_Y): its
# top-left pixel is (17s, FILL_Y s) from the origin and it is 9s wide. Sets px, py, s.
find_picture() {  # png fill_y
    read -r fx fy run < <(python3 - "$1" "$GREEN" <<'PY'
import subprocess, sys
path, colour = sys.argv[1], bytes(int(v) for v in sys.argv[2].split(","))
size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True).stdout
width, height = (int(v) for v in size.split())
body = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
# The first pixel of the colour in reading order, and the length of its run to the right.
start = body.find(colour)
while start > 0 and start % 3:
    start = body.find(colour, start + 1)
if start < 0:
    sys.exit("no pixel of that colour on the page")
x, y = (start // 3) % width, (start // 3) // width
run = 0
while x + run < width and body[start + 3 * run:start + 3 * run + 3] == colour:
    run += 1
print(x, y, run)
PY
)
    echo "green thread fill at $fx,$fy, $run pixels wide"
    s=$(( (run + 4) / 9 ))
    [ "$s" -ge 3 ] || { echo "scale $s: the picture is not enlarged to the page"; exit 1; }
    px=$(( fx - 17 * s )); py=$(( fy - $2 * s ))
    echo "picture origin on the page $px,$py, scale $s"
    [ "$px,$py" = "75,150" ] || { echo "the picture does not start at the queue's printable area (75,150)"; exit 1; }
}
at() { echo "$(( px + $1 * s + s / 2 )),$(( py + $2 * s + s / 2 ))=$3"; }

# Ctrl+P on the draft once more, and its PDF taken as $scratch/NAME.png.
print_again() {  # name
    list_pdfs >"$scratch/before.txt"
    xdotool windowfocus --sync "$frame" 2>/dev/null || xdotool windowfocus "$frame"
    sleep 0.2
    xdotool key ctrl+p
    take_printed "$1"
}

take_printed printed
find_picture "$scratch/printed.png" 22
# Cell centres, in layout pixels: the thread fill, its outline, the current-colour box
# (x 563..594, y 22..114, dark blue) and an empty threading cell (heddle 1, shaft 0).
python3 "$here/pixels.py" check "$scratch/printed.png" 0 0 \
    "$(at 21 26 "$GREEN")" "$(at 15 26 128,128,128)" "$(at 578 68 "$BLUE")" \
    "$(at 33 26 192,192,192)" "$(at 26 26 255,255,255)"

# ---- A loom of 16 shafts and 16 pedals prints at its own size ------------------------
# The thread keeps its shaft counted from the bottom: 8 rows further down. The
# current-colour box stands right of the 16-pedal tie-up (x 659..690, y 22..210), and
# the tie-up reaches pedal 16 and shaft 16 (an empty cell at 642, 206).
e2e_loom_size 16 16
print_again printed_16
find_picture "$scratch/printed_16.png" $((22 + 96))
python3 "$here/pixels.py" check "$scratch/printed_16.png" 0 0 \
    "$(at 21 $((26 + 96)) "$GREEN")" "$(at 21 26 192,192,192)" "$(at 674 116 "$BLUE")" \
    "$(at 642 206 192,192,192)" "$(at 26 26 255,255,255)"

# ---- And at 4 shafts and 6 pedals ----------------------------------------------------
# The thread's shaft goes: the question is answered OK. A green thread on heddle 0's bottom
# row (the fourth) then finds the picture, and the current colour goes back to dark blue:
# its box stands right of the 6-pedal tie-up (x 537..573, y 20..69), white between them.
e2e_loom_size 4 6
question=$(e2e_wait_for_other_window 20)
[ -n "$question" ] || { echo "no question about the shaft in use"; exit 1; }
xdotool key Return; sleep 0.6
xdotool windowfocus --sync "$frame" 2>/dev/null || xdotool windowfocus "$frame"
e2e_click "$ox" "$oy" 555 89   # swatch 0, green
e2e_click "$ox" "$oy" 21 62    # heddle 0, shaft 1 (the bottom row)
e2e_click "$ox" "$oy" 555 $((89 + 24 * 8))   # swatch 8, dark blue
sleep 0.3
print_again printed_4
find_picture "$scratch/printed_4.png" $((22 + 36))
python3 "$here/pixels.py" check "$scratch/printed_4.png" 0 0 \
    "$(at 21 62 "$GREEN")" "$(at 21 26 192,192,192)" "$(at 555 44 "$BLUE")" \
    "$(at 522 26 192,192,192)" "$(at 533 26 255,255,255)"
echo "printing on a CUPS queue end to end: passed"
