#!/usr/bin/env bash
# Started where no display can be reached, the program says so in one line on standard
# error and ends with status 1 (not Qt's abort); --version, --help, the usage error and
# the conversions need no display and answer as always.
set -euo pipefail
program="$1"; scratch="$2/no_display"
mkdir -p "$scratch"
export XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
failed=0

expect() {  # status expected-first-line-of-stderr command...
    local status=$1 line=$2 got=0
    shift 2
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$@" >"$scratch/out" 2>"$scratch/err" || got=$?
    local first
    first=$(head -n1 "$scratch/err")
    if [ "$got" -ne "$status" ] || [ "$first" != "$line" ]; then
        echo "FAIL: $* gave status $got and stderr:"; cat "$scratch/err"; failed=1
    elif [ "$status" -eq 1 ] && [ "$(wc -l <"$scratch/err")" -ne 1 ]; then
        echo "FAIL: $* said more than one line:"; cat "$scratch/err"; failed=1
    else
        echo "ok: $* -> $got, \"$first\""
    fi
}

# No X server answers on a display this high.
expect 1 "loomwright: cannot connect to the display: DISPLAY is not set" env -u DISPLAY "$program"
expect 1 "loomwright: cannot connect to the display: could not connect to display :9876" env DISPLAY=:9876 "$program"
expect 1 "loomwright: cannot connect to the display: DISPLAY is not set" env -u DISPLAY "$program" twill.lmw
expect 0 "" env -u DISPLAY "$program" --version
expect 0 "" env -u DISPLAY "$program" --help
expect 2 'loomwright: unknown option "--bogus"' env -u DISPLAY "$program" --bogus
draft="$(cd "$(dirname "$0")/../.." && pwd)/fuzz/corpus/pattern_file/full.lmw"
rm -f "$scratch/full.png" "$scratch/thumbnail.png"
expect 0 "" env -u DISPLAY "$program" --export "$scratch/full.png" "$draft"
expect 0 "" env DISPLAY=:9876 "$program" --thumbnail 128 "$draft" "$scratch/thumbnail.png"
[ -s "$scratch/full.png" ] && [ -s "$scratch/thumbnail.png" ] || { echo "FAIL: no conversion written"; failed=1; }
[[ "$(env -u DISPLAY "$program" --version)" == "Loomwright "[0-9]* ]] || { echo "FAIL: --version"; failed=1; }
exit $failed
