#!/bin/sh
# The formatting check CI runs first: clang-format --dry-run -Werror over every tracked C++ file
# (tools/ has its own .clang-format; clang-format takes the nearest one). Pinned to Debian 12's
# clang-format 14: another major version formats some constructs differently, so the check stops
# and says so rather than report differences that are the tool's. Installs clang-format if missing.
# Usage: scripts/check-format.sh [--fix]   (--fix: rewrites the files in place instead)
set -eu
cd "$(dirname "$0")/.."
. scripts/apt.sh
install_missing clang-format git

major=$(clang-format --version | sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p')
if [ "$major" != 14 ]; then
    echo "check-format: clang-format is version ${major:-unknown} ($(command -v clang-format)), not 14 as on" \
        "Debian 12; the project's formatting is pinned to 14" >&2
    exit 1
fi

files=$(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc')
count=$(echo "$files" | wc -l)
if [ "${1:-}" = "--fix" ]; then
    echo "$files" | xargs clang-format -i
    echo "check-format: $count files formatted with clang-format 14"
elif echo "$files" | xargs clang-format --dry-run -Werror; then
    echo "check-format: $count C++ files formatted as clang-format 14 wants"
else
    echo "check-format: the files above differ from clang-format 14's formatting; scripts/check-format.sh --fix" \
        "rewrites them" >&2
    exit 1
fi
