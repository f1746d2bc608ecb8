#!/usr/bin/env bash
# Print Setup against a real CUPS server of the test's own with two PDF queues
# (tests/e2e/cups_server.bash): first the table of cases in the test program
# (PrintSetupOnCups, which needs this server), then the real program under Xvfb: the
# dialog in a screenshot, the second queue chosen with the keyboard, and Ctrl+P, whose
# PDF lands in that queue's folder named after the draft. Needs root, cupsd, cups-pdf,
# Xvfb, xdotool and ImageMagick; skipped (77) without them.
set -euo pipefail
program="$1"; scratch="$2/print_setup_cups"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"
source "$here/cups_server.bash"

tests="$(dirname "$program")/loomwright_tests"
[ -x "$tests" ] || cups_skip "the test program is missing beside $program"
command -v Xvfb >/dev/null || cups_skip "Xvfb missing"

rm -rf "$scratch"
mkdir -p "$scratch"
# The display first, so that Xvfb does not hold the lock below.
e2e_start_display
stop_all() { e2e_stop; cups_stop; }
trap stop_all EXIT
trap 'exit 143' TERM INT
# cups-pdf's folder is shared with the other print test: one at a time.
exec 9>/tmp/loomwright-e2e-print_cups.lock
flock -w 250 9 || { echo "another print test holds the lock"; exit 1; }
cups_start "$scratch/cups"

# ---- The table of cases -----------------------------------------------------------
LOOM_TEST_CUPS_PDF_FOLDER="$cups_pdf_folder" LOOM_TEST_CUPS_SECOND_FOLDER="$cups_second_folder" \
LOOM_TEST_CUPS_SECOND_PPD="$cups_second_ppd" \
    "$tests" --gtest_filter='PrintSetupOnCups*' 2>&1 | grep -v 'does not support' | tail -n 30
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "the Print Setup cases failed"; tail -n 20 "$scratch/cups/log/error_log"; exit 1; }
lpstat -p loomwright-folder >/dev/null || { echo "the cases left the second queue removed"; exit 1; }

# ---- The real program ---------------------------------------------------------------
e2e_start_program

open_print_setup() {
    xdotool windowfocus --sync "$frame" 2>/dev/null || xdotool windowfocus "$frame"
    xdotool key alt+f
    sleep 0.4
    xdotool key t
    dialog=""
    for _ in $(seq 50); do
        dialog=$(xdotool search --onlyvisible --name '^Print Setup$' 2>/dev/null | head -n1) || true
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    [ -n "$dialog" ] || { echo "Print Setup did not open"; exit 1; }
    sleep 0.5
}

open_print_setup
e2e_screenshot "$scratch/print_setup.png"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
echo "Print Setup at $X,$Y size ${WIDTH}x$HEIGHT"
colours=$(convert "$scratch/print_setup.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -unique-colors -format '%w' info:)
[ "$colours" -ge 4 ] || { echo "the Print Setup dialog is blank"; exit 1; }

# The list has the focus, on the default queue (the second line): Up chooses the other
# queue, Enter is OK.
xdotool key Up
sleep 0.5
e2e_screenshot "$scratch/print_setup_second.png"
xdotool key Return
sleep 0.5
settings="$XDG_CONFIG_HOME/loomwright/loomwright.ini"
grep -qx 'Queue=loomwright-folder' "$settings" || { echo "the choice was not kept:"; cat "$settings"; exit 1; }
grep -qx 'Paper=Letter' "$settings" || { echo "the second queue's default paper was not chosen:"; cat "$settings"; exit 1; }

xdotool windowfocus --sync "$frame" 2>/dev/null || xdotool windowfocus "$frame"
sleep 0.2
xdotool key ctrl+p
pdf="$cups_second_folder/Untitled.pdf"
for _ in $(seq 200); do [ -s "$pdf" ] && break; sleep 0.1; done
[ -s "$pdf" ] || { echo "no Untitled.pdf in the second queue's folder"; ls -la "$cups_second_folder"; exit 1; }
echo "the second queue wrote $(basename "$pdf")"
echo "Print Setup on a CUPS server end to end: passed"
