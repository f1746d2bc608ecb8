#!/usr/bin/env bash
# Configures and builds into build/ (or $LOOM_BUILD_DIR). Uses ccache when it is installed,
# with paths taken relative to the parent folder, so that work trees beside this one share it.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${LOOM_BUILD_DIR:-build}"
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="${LOOM_BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
