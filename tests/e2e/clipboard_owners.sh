#!/usr/bin/env bash
# The real program under Xvfb beside other programs that own the clipboard. One that
# never answers: a burst of keys and a dozen changes of its clipboard ask it nothing,
# and Ctrl+V and the Edit menu each come back within the limit (the clipboard counts as
# holding no draft) instead of hanging for Qt's 5 s. One that offers WIF text with a
# zero byte in it: Paste reads it whole. And a copied draft reaches another program as
# PNG and pastes into another draft.
set -euo pipefail
program="$1"; scratch="$2/clipboard_owners"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"
owner="$(dirname "$program")/loomwright_clipboard_owner"
[ -x "$owner" ] || { echo "$owner missing"; exit 1; }

e2e_start_display
e2e_start_program
owner_pid=""
stop_owner() { if [ -n "$owner_pid" ]; then kill "$owner_pid" 2>/dev/null; wait "$owner_pid" 2>/dev/null || true; owner_pid=""; fi; }
trap 'stop_owner; e2e_stop' EXIT

start_owner() {  # log, then the owner's arguments
    local log="$1"; shift
    "$owner" "$@" >"$log" &
    owner_pid=$!
    for _ in $(seq 50); do grep -q ready "$log" && return 0; sleep 0.1; done
    echo "the clipboard owner did not start"; exit 1
}
asked() { grep -c '^asked' "$1" || true; }

# The program still answers: Ctrl+O's dialog shows and goes. Fails after 3 s (a hang
# on the clipboard lasts 5 s or more); prints the milliseconds it took from $1.
answers_within_3s() {
    local start="$1"
    xdotool key ctrl+o
    for _ in $(seq 60); do
        if xdotool search --onlyvisible --name '^File to Open' >/dev/null 2>&1; then
            local took=$(( ($(date +%s%N) - start) / 1000000 ))
            xdotool key Escape; sleep 0.3
            xdotool windowfocus --sync "$frame" 2>/dev/null || xdotool windowfocus "$frame"
            [ "$took" -lt 3000 ] || { echo "came back after $took ms"; exit 1; }
            echo "$took"; return 0
        fi
        sleep 0.05
    done
    echo "no answer within 3 s"; exit 1
}

# ---- An owner that never answers ----
start_owner "$scratch/silent.log" hang
start=$(date +%s%N)
for i in $(seq 12); do
    kill -USR1 "$owner_pid"   # the owner takes the clipboard again: a change
    xdotool key ctrl+l ctrl+i ctrl+d
done
took=$(answers_within_3s "$start")
echo "burst of 36 keys and 12 changes: answered after $took ms"
[ "$(asked "$scratch/silent.log")" -eq 0 ] || { echo "keys asked the clipboard:"; cat "$scratch/silent.log"; exit 1; }

start=$(date +%s%N)
xdotool key ctrl+v
took=$(answers_within_3s "$start")
echo "Ctrl+V: answered after $took ms, asked $(asked "$scratch/silent.log") time(s)"
[ "$(asked "$scratch/silent.log")" -eq 1 ] || { cat "$scratch/silent.log"; exit 1; }

kill -USR1 "$owner_pid"; sleep 0.2
start=$(date +%s%N)
xdotool key alt+e; sleep 1.5
e2e_screenshot "$scratch/edit_menu_silent_owner.png"
xdotool key Escape; sleep 0.2
took=$(answers_within_3s "$start")
echo "Edit menu (shown 1.5 s): answered after $took ms, asked $(asked "$scratch/silent.log") time(s)"
[ "$(asked "$scratch/silent.log")" -eq 2 ] || { cat "$scratch/silent.log"; exit 1; }
# Once silent, not asked again until the clipboard changes.
xdotool key ctrl+v; sleep 0.3
answers_within_3s "$(date +%s%N)" >/dev/null
[ "$(asked "$scratch/silent.log")" -eq 2 ] || { cat "$scratch/silent.log"; exit 1; }
stop_owner

# ---- WIF text with a zero byte: read whole ----
printf '[WIF]\r\nVersion=1.1\r\n[TEXT]\r\nTitle=two\0 ends\r\n[WARP]\r\nThreads=40\r\n[WEAVING]\r\nShafts=8\r\nTreadles=8\r\n[THREADING]\r\n1=1\r\n2=2\r\n40=1\r\n' >"$scratch/zero.wif"
start_owner "$scratch/text.log" serve "$scratch/zero.wif" UTF8_STRING text/plain
xdotool key ctrl+v
found=""
for _ in $(seq 40); do
    [ "$(xdotool search --onlyvisible --name '^Loomwright$' 2>/dev/null | wc -l)" -ge 2 ] && { found=1; break; }
    sleep 0.05
done
e2e_screenshot "$scratch/pasted_wif_box.png"
[ -n "$found" ] || { echo "no box for the 40 ends after the zero byte"; cat "$scratch/text.log"; exit 1; }
xdotool key Return; sleep 0.3
e2e_screenshot "$scratch/pasted_wif.png"
stop_owner

# ---- Copy: another program gets the PNG, another draft the draft ----
xdotool key ctrl+c; sleep 0.3
"$owner" read image/png >"$scratch/copied.png"
identify "$scratch/copied.png"
[ "$(identify -format '%wx%h' "$scratch/copied.png")" = 2468x1548 ] || { echo "not the picture"; exit 1; }
xdotool key ctrl+n; sleep 0.5
xdotool key ctrl+v; sleep 0.5
e2e_screenshot "$scratch/pasted_into_new.png"
echo "clipboard owners: all checks passed"
