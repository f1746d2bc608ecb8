#!/usr/bin/env bash
# The real program under Xvfb, ended without saving in each way a table lists (SIGKILL
# after the copy's two seconds, SIGTERM or SIGHUP at once), started again: the question
# at start-up, and what each answer gives back; the cases that must ask nothing; two
# programs at once. A recovered draft saved gives the same file as the same edit saved
# in a run that was never stopped.
set -euo pipefail
program="$1"; scratch="$2/recovery"
here="$(cd "$(dirname "$0")" && pwd)"
corpus="$here/../../fuzz/corpus"
source "$here/common.bash"

e2e_start_display
recovery="$XDG_STATE_HOME/loomwright/recovery"
work="$scratch/work"

fail() { echo "$case: $*"; exit 1; }
wait_for() { for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done; return 1; }
copies() { ls "$recovery" 2>/dev/null | grep -c '^draft-' || true; }
# The windows titled "Loomwright" alone of the running program: its frame, and the box.
boxes_up() { xdotool search --all --onlyvisible --pid "$program_pid" --name '^Loomwright$' 2>/dev/null | wc -l; }

start() {  # [file...]
    (cd "$work" && exec "$program" "$@") &
    program_pid=$!
    frame=""
    for _ in $(seq 100); do
        frame=$(xdotool search --all --onlyvisible --pid "$program_pid" --name '^Loomwright' 2>/dev/null | head -n1) &&
            [ -n "$frame" ] && break
        sleep 0.1
    done
    [ -n "$frame" ] || fail "the frame did not appear"
    sleep 1
}
focus_frame() { xdotool windowfocus --sync "$frame" 2>/dev/null || xdotool windowfocus "$frame"; sleep 0.3; }
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
stop_with() {  # signal
    kill -"$1" "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}
quit() {
    focus_frame
    xdotool key ctrl+q
    wait_for ended || fail "the program did not end"
    wait "$program_pid" || fail "the program ended with an error"
    program_pid=""
}
# A click on threading cell (heddle, shaft) of the draft whose current-colour box shows.
edit() {  # heddle shaft
    e2e_screenshot "$scratch/now.png"
    read -r ox oy < <(e2e_find_draft "$scratch/now.png" "${draft_colour:-0,238,0}")
    focus_frame
    e2e_click "$ox" "$oy" $((21 + 12 * $1)) $((26 + 12 * $2))
}
answer() {  # key: Return (Yes), alt+n (No), Escape (Cancel)
    wait_for test "$(boxes_up)" -eq 2 || fail "no question at start-up"
    xdotool key "$1"
    sleep 1
}
no_question() {
    sleep 1
    [ "$(boxes_up)" -eq 1 ] || { e2e_screenshot "$scratch/unexpected.png"; fail "a question was asked"; }
}

fresh() {
    rm -rf "$work" "$XDG_STATE_HOME"; mkdir -p "$work"
    cp "$corpus/pattern_file/full.lmw" "$work/twill.lmw"
    cp "$work/twill.lmw" "$work/reference.lmw"
}

# The same edit saved by a run never stopped: what a recovered draft must save.
reference() {
    start "$work/reference.lmw"
    edit 5 3; edit 6 2
    xdotool key ctrl+s; sleep 1
    quit
}

case=reference; fresh; reference; reference_bytes=$(md5sum < "$work/reference.lmw")
[ "$reference_bytes" != "$(md5sum < "$work/twill.lmw")" ] || fail "the edit changed nothing"

for row in "KILL 3 Return" "KILL 3 alt+n" "KILL 3 Escape" "TERM 0 Return" "HUP 0 Return"; do
    read -r signal pause key <<<"$row"; case="$signal then $key"
    fresh; cp "$work/twill.lmw" "$work/original.lmw"
    start "$work/twill.lmw"
    edit 5 3; edit 6 2
    sleep "$pause"
    stop_with "$signal"
    [ "$(copies)" -eq 1 ] || fail "$(copies) copies after the end"
    start
    [ "$signal $key" = "KILL Return" ] && e2e_screenshot "$scratch/question.png"
    answer "$key"
    case "$key" in
        Return)
            [ "$signal" = KILL ] && e2e_screenshot "$scratch/recovered.png"
            focus_frame; xdotool key ctrl+s; sleep 1
            [ "$(md5sum < "$work/twill.lmw")" = "$reference_bytes" ] || fail "Save did not write the edited draft to its file"
            [ "$(copies)" -eq 0 ] || fail "the saved draft kept its copy";;
        alt+n)
            [ "$(copies)" -eq 0 ] || fail "No left the copy"
            cmp -s "$work/twill.lmw" "$work/original.lmw" || fail "the file changed";;
        Escape)
            [ "$(copies)" -eq 1 ] || fail "Cancel did not leave the copy"
            quit; start; answer alt+n;;
    esac
    quit
    [ -z "$(ls -A "$recovery" 2>/dev/null)" ] || fail "the normal end left $(ls "$recovery")"
done

# Nothing unsaved at the kill: no question.
case="Save then kill"; fresh
start "$work/twill.lmw"; edit 5 3; focus_frame; xdotool key ctrl+s; sleep 3; stop_with KILL
start; no_question; quit
case="Close answered No then kill"; fresh
start "$work/twill.lmw"; edit 5 3; sleep 3
focus_frame; xdotool key ctrl+w; sleep 1; xdotool key alt+n; sleep 0.5
[ "$(copies)" -eq 0 ] || fail "the discarded draft kept its copy"
stop_with KILL; start; no_question; quit

# Two drafts, one saved: only the other comes back.
case="two drafts, one saved"; fresh
start "$work/twill.lmw"; focus_frame; xdotool key ctrl+n; sleep 0.5
edit 1 1
focus_frame; xdotool key ctrl+F6; sleep 0.5; edit 5 3
focus_frame; xdotool key ctrl+s; sleep 3
[ "$(copies)" -eq 1 ] || fail "$(copies) copies for one unsaved draft"
stop_with KILL; start; answer Return
e2e_screenshot "$scratch/one-of-two.png"
[ "$(copies)" -eq 1 ] || fail "the recovered draft's copy was not taken over"
stop_with KILL

# An imported WIF file: the recovered draft's Save still proposes the .lmw name.
case="imported WIF"; fresh
# The twill on the small loom, whose colour box the steps below look for (the seed says 4 shafts).
sed 's/^Shafts=4/Shafts=8/; s/^Treadles=4/Treadles=8/' "$corpus/wif_file/small_twill.wif" >"$work/small.wif"
cp "$work/small.wif" "$work/original.wif"
start "$work/small.wif"
[ "$(boxes_up)" -eq 2 ] && { xdotool key Return; sleep 0.5; }  # the import's adjustments, if any
# Its current colour, read where the first draft's colour box always is.
e2e_screenshot "$scratch/now.png"
draft_colour=$(convert "$scratch/now.png" -format '%[fx:int(255*p{'$((ox + 570))','$((oy + 60))'}.r)],%[fx:int(255*p{'$((ox + 570))','$((oy + 60))'}.g)],%[fx:int(255*p{'$((ox + 570))','$((oy + 60))'}.b)]' info:)
edit 30 7; sleep 3; stop_with KILL
start; answer Return
e2e_screenshot "$scratch/imported.png"
focus_frame; xdotool key ctrl+s; sleep 1.5
e2e_screenshot "$scratch/imported-save.png"
xdotool key Return
wait_for test -s "$work/small.lmw" || fail "Save did not propose small.lmw"
cmp -s "$work/small.wif" "$work/original.wif" || fail "the WIF file was written"
quit
unset draft_colour

# Two programs at once: the second never offers the first's copies while it runs.
case="two programs"; fresh
start "$work/twill.lmw"; first=$program_pid; edit 5 3; sleep 3
[ "$(copies)" -eq 1 ] || fail "the first program kept no copy"
start; no_question; quit
kill -KILL "$first"; wait "$first" 2>/dev/null || true
start; answer Return; stop_with KILL

echo "recovery end to end: passed"
