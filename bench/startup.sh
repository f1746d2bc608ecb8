#!/bin/bash
# Start-up of the whole process, from exec to the first painted draft on the screen, under
# Xvfb: the program and the bare Qt floor (bench/startup/bare_mdi.cpp) alternately, 15
# times each; prints both medians and their ratio (the goal: at most 1.1).
#   bench/startup.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${STARTUP_RUNS:-15}
for tool in "$build/loomwright" "$build/loomwright_bare_mdi" "$build/loomwright_first_paint"; do
    [ -x "$tool" ] || { echo "missing $tool: build with -DLOOM_BENCH=ON" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is missing" >&2; exit 1; }

scratch=$(mktemp -d)
export XDG_CONFIG_HOME="$scratch/config" HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
for n in $(seq 70 99); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo >/dev/null 2>&1 && break
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "no display could be started" >&2; exit 1; }

program=() bare=()
for _ in $(seq "$runs"); do
    program+=("$(cd "$scratch" && "$build/loomwright_first_paint" Loomwright 0 238 0 "$build/loomwright")")
    bare+=("$(cd "$scratch" && "$build/loomwright_first_paint" "Bare MDI" 0 238 0 "$build/loomwright_bare_mdi")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
p=$(median "${program[@]}")
b=$(median "${bare[@]}")
echo "program: ${program[*]}"
echo "bare:    ${bare[*]}"
awk -v p="$p" -v b="$b" 'BEGIN { printf "start-up to the first painted draft: program %.1f ms, bare Qt %.1f ms, ratio %.2f\n", p, b, p / b }'
