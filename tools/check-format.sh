#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format says: names each
# file that differs (with the lines clang-format would change) and exits 1; exits 77, the
# skip code, where clang-format is not installed. tools/check-format.sh --fix formats them.
# Usage: tools/check-format.sh [--fix] [PROJECT_FOLDER]
set -euo pipefail
fix=0
if [ "${1:-}" = --fix ]; then fix=1; shift; fi
top="${1:-$(dirname "$0")/..}"
cd "$top"
command -v clang-format >/dev/null || {
    echo "clang-format is not installed: the format check is skipped (tools/install-deps.sh installs it)"
    exit 77
}
mapfile -t files < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
if [ "$fix" = 1 ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
differing=0
for file in "${files[@]}"; do
    if ! diff -u "$file" <(clang-format "$file") >/tmp/check-format.$$ 2>&1; then
        echo "== $file differs from .clang-format:"
        head -n 20 /tmp/check-format.$$
        differing=$((differing + 1))
    fi
done
rm -f /tmp/check-format.$$
[ "$differing" -eq 0 ] || { echo "$differing files differ: run tools/check-format.sh --fix"; exit 1; }
echo "every file is formatted"
