#!/usr/bin/env bash
# The File menu's recent files in two programs running at once, as a weaver meets them:
# the first program opens four drafts from its command line, the second sees them in
# its File menu (a screenshot of the menu with four files), opens the third, and the
# first program's menu then shows that one first.
set -euo pipefail
program="$1"; scratch="$2/recent_files"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"

rm -rf "$scratch"
mkdir -p "$scratch/drafts/a long folder name for the weaver's spring drafts"
e2e_start_display

# Four drafts, one of them deep enough to be shortened in the menu.
long="$scratch/drafts/a long folder name for the weaver's spring drafts"
files=("$scratch/drafts/twill.lmw" "$scratch/drafts/overshot.lmw" "$long/huck lace.lmw" "$scratch/drafts/satin.lmw")
# The drafts are made by the program itself: Save as writes each.
e2e_start_program "$scratch"
save_as() {
    xdotool windowfocus --sync "$frame" 2>/dev/null || xdotool windowfocus "$frame"
    xdotool key alt+f
    sleep 0.3
    xdotool key a
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name 'Save Weaving file as' >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 5 "$1"
    xdotool key Return
    for _ in $(seq 50); do [ -s "$1" ] && break; sleep 0.1; done
    [ -s "$1" ] || { echo "Save as did not write $1"; exit 1; }
    sleep 0.3
}
for file in "${files[@]}"; do save_as "$file"; done
first_pid=$program_pid
first_frame=$frame

settings="$XDG_CONFIG_HOME/loomwright/loomwright.ini"
echo "the settings after four saves:"; cat "$settings"
grep -qxF "File1=$scratch/drafts/satin.lmw" "$settings" || { echo "the last save is not first"; exit 1; }
grep -qxF "File4=$scratch/drafts/twill.lmw" "$settings" || { echo "the first save is not fourth"; exit 1; }

# ---- A second program running at once ------------------------------------------
(cd "$scratch" && exec "$program") &
second_pid=$!
second_frame=""
for _ in $(seq 100); do
    second_frame=$(xdotool search --onlyvisible --name '^Loomwright' 2>/dev/null | grep -vx "$first_frame" | head -n1) || true
    [ -n "$second_frame" ] && break
    sleep 0.1
done
[ -n "$second_frame" ] || { echo "the second program's frame did not appear"; exit 1; }
xdotool windowraise "$second_frame" 2>/dev/null || true
xdotool windowfocus --sync "$second_frame" 2>/dev/null || xdotool windowfocus "$second_frame"
sleep 0.5
xdotool key alt+f
sleep 0.6
e2e_screenshot "$scratch/file_menu.png"
# Its second entry, the shortened path, chosen by its number: opened, it goes first.
xdotool key 2
for _ in $(seq 50); do grep -qxF "File1=$long/huck lace.lmw" "$settings" && break; sleep 0.1; done
grep -qxF "File1=$long/huck lace.lmw" "$settings" || { echo "the recent file did not open"; cat "$settings"; exit 1; }

# The first program's menu shows the second's list, not its own: its second entry is
# now satin.lmw (its own list had huck lace.lmw there).
xdotool windowraise "$first_frame" 2>/dev/null || true
xdotool windowfocus --sync "$first_frame" 2>/dev/null || xdotool windowfocus "$first_frame"
sleep 0.4
xdotool key alt+f
sleep 0.5
e2e_screenshot "$scratch/first_file_menu.png"
xdotool key 2
for _ in $(seq 50); do grep -qxF "File1=$scratch/drafts/satin.lmw" "$settings" && break; sleep 0.1; done
grep -qxF "File1=$scratch/drafts/satin.lmw" "$settings" ||
    { echo "the first program did not see the second's list"; cat "$settings"; exit 1; }
grep -qxF "File2=$long/huck lace.lmw" "$settings" || { echo "the list's order is wrong"; cat "$settings"; exit 1; }
kill "$second_pid" 2>/dev/null || true
wait "$second_pid" 2>/dev/null || true
program_pid=$first_pid
echo "recent files in two programs end to end: passed"
