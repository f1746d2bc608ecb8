# Shared steps of the end-to-end tests: an Xvfb display, the real program, xdotool
# clicks in a draft's client coordinates, and screenshots read as plain pixels.
# Sourced by the tests; $program is the loomwright binary, $scratch a scratch folder.

e2e_start_display() {
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null || {
        echo "Xvfb, xdotool or ImageMagick missing: skipped"; exit 77; }
    mkdir -p "$scratch"
    # Settings and recovery copies in the scratch folder, never the weaver's own.
    export XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" HOME="${E2E_HOME:-$HOME}"
    # Each run starts with no recovery copies: the last run's program ended on a signal,
    # which keeps its changed drafts for the next start.
    rm -rf "$XDG_STATE_HOME"
    mkdir -p "$XDG_CONFIG_HOME"
    # Xvfb picks a free display itself and writes its number once it is ready: tests
    # that start at the same time never share one.
    rm -f "$scratch/display"
    trap e2e_stop EXIT
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x1024x24}" -noreset 3>"$scratch/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
    [ -s "$scratch/display" ] || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=":$(head -n1 "$scratch/display")"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

e2e_stop() {
    # Never fails, so the script keeps its own exit status.
    if [ -n "${program_pid:-}" ]; then kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null || true; fi
    if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; fi
    return 0
}

# Starts the program in the given folder and waits for its frame; sets $frame.
e2e_start_program() {
    (cd "${1:-$scratch}" && exec "$program") &
    program_pid=$!
    frame=""
    for _ in $(seq 100); do
        frame=$(xdotool search --onlyvisible --name '^Loomwright' 2>/dev/null | head -n1) && [ -n "$frame" ] && break
        sleep 0.1
    done
    [ -n "$frame" ] || { echo "the frame window did not appear"; exit 1; }
    xdotool windowfocus --sync "$frame" 2>/dev/null || xdotool windowfocus "$frame"
    sleep 0.5
}

e2e_screenshot() { import -display "$DISPLAY" -window root "$1"; }

# Waits up to TRIES tenths of a second for a window of the program's title other than the
# frame (a box or dialog carries the program's title); prints its id, or nothing.
e2e_wait_for_other_window() {  # tries
    local other=""
    for _ in $(seq "$1"); do
        other=$(xdotool search --onlyvisible --name '^Loomwright$' 2>/dev/null | grep -vx "$frame" | head -n1) || true
        [ -n "$other" ] && break
        sleep 0.1
    done
    echo "$other"
}

# Finds a draft's client origin on screen from its current-colour box (filled with the
# current colour at client x 563..594, y 22..114) and a colour: prints "x y".
e2e_find_draft() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/pixels.py" find-draft "$1" "$2"
}

# Clicks at client coordinates of the draft whose client origin is ox oy.
e2e_click() {  # ox oy x y [ctrl]
    local sx=$(( $1 + $3 )) sy=$(( $2 + $4 ))
    xdotool mousemove "$sx" "$sy"
    if [ "${5:-}" = ctrl ]; then xdotool keydown ctrl click 1 keyup ctrl; else xdotool click 1; fi
    sleep 0.15
}

# Options > Loom size with the keyboard: types the shafts and pedals and presses OK.
e2e_loom_size() {  # shafts pedals
    xdotool key alt+o; sleep 0.4; xdotool key z; sleep 0.6
    xdotool type "$1"; xdotool key Tab; xdotool type "$2"; xdotool key Return; sleep 0.8
}
