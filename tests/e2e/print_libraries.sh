#!/usr/bin/env bash
# The print libraries wait for the first Print: the program neither links libcups nor Qt
# PrintSupport, and the running program has neither mapped until Ctrl+P. The print
# server here takes connections and never answers: the Print still ends, within its time
# limits, with the one failure message, and the program answers afterwards.
set -euo pipefail
program="$1"; scratch="$2/print_libraries"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.bash"

command -v readelf >/dev/null || { echo "readelf missing: skipped"; exit 77; }
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }

needed=$(readelf -d "$program" | awk '/NEEDED/ {print $NF}')
echo "linked: $(echo $needed | tr -d '[]')"
if echo "$needed" | grep -E -q 'libcups|PrintSupport'; then echo "the program links a print library"; exit 1; fi

rm -rf "$scratch"
mkdir -p "$scratch/home"
# No default queue from the user's own settings: the server is asked, and never answers.
export E2E_HOME="$scratch/home" CUPS_SERVER="$scratch/cups.sock"
unset PRINTER LPDEST
python3 - "$CUPS_SERVER" "$scratch/listening" <<'PY' &
import socket, sys, time
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(16)
open(sys.argv[2], "w").close()
time.sleep(300)
PY
server_pid=$!
for _ in $(seq 50); do [ -e "$scratch/listening" ] && break; sleep 0.1; done
[ -e "$scratch/listening" ] || { echo "the fake print server did not start"; exit 1; }

e2e_start_display
stop_all() { e2e_stop; kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true; return 0; }
trap stop_all EXIT
e2e_start_program

print_libraries() { grep -E -o '[^/]*(libcups|libQt6PrintSupport)[^/ ]*$' "/proc/$program_pid/maps" | sort -u || true; }
echo "shared objects mapped at start: $(grep -E -o '/[^ ]*\.so[^ ]*$' "/proc/$program_pid/maps" | sort -u | wc -l)"
loaded=$(print_libraries)
[ -z "$loaded" ] || { echo "print libraries loaded at start: $loaded"; exit 1; }

xdotool key ctrl+p
# The failure message carries the program's title: the frame is the other window of that name.
box=$(e2e_wait_for_other_window 100)
[ -n "$box" ] || { echo "no message after the Print"; exit 1; }
sleep 0.3
e2e_screenshot "$scratch/message.png"
loaded=$(print_libraries)
echo "after the Print: $loaded"
echo "$loaded" | grep -q libcups || { echo "libcups was not loaded by the Print"; exit 1; }
echo "$loaded" | grep -q PrintSupport && { echo "Qt PrintSupport was loaded"; exit 1; }

xdotool windowfocus "$box" 2>/dev/null || true
xdotool key Return
for _ in $(seq 50); do xdotool search --onlyvisible --name '^Loomwright$' 2>/dev/null | grep -vxq "$frame" || break; sleep 0.1; done
if xdotool search --onlyvisible --name '^Loomwright$' 2>/dev/null | grep -vxq "$frame"; then
    echo "the message did not close"; exit 1
fi
kill -0 "$program_pid" || { echo "the program ended"; exit 1; }
echo "print libraries on demand, unanswered server: passed"
