#!/usr/bin/env bash
# Configures and builds into build/ (or $LOOM_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${LOOM_BUILD_DIR:-build}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="${LOOM_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
