#!/usr/bin/env bash
# Makes the Debian package as it is shipped: the program built with Debian's packaging
# flags (dpkg-buildflags: fortified functions, stack protector, relro, bind-now, PIE) in
# a build folder of its own, BUILD_DIR/package (BUILD_DIR defaults to build/), then
# `cpack -G DEB` there. Prints the package's path. Needs dpkg-dev.
# Usage: tools/package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}/package"
launcher=()
# ccache without a base folder: the compiler sees whole paths, which the packaging flags
# map to ".", so the package's binary is the same from whatever folder it was built in.
if command -v ccache >/dev/null; then
  unset CCACHE_BASEDIR
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The release's time for every date and time stamp in the package, so that two builds of
# one commit make the same package, byte for byte.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l data/changelog -S Timestamp)}"
# Only what the package holds is built: installing does not wait for the tests.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOOM_PACKAGE_FLAGS=ON -DLOOM_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${launcher[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" --target loomwright loomwright_gzipped >/dev/null
(cd "$dir" && rm -f loomwright_*.deb && cpack -G DEB >/dev/null)
(cd "$dir" && ls "$PWD"/loomwright_*.deb)
