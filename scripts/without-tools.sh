#!/bin/sh
# Runs a command as on a machine without some tools that a developer's machine often has but
# nothing here installs (ccache above all): with a PATH of one folder that holds a link to every
# program on the current PATH but the named ones. A script that uses such a tool without asking
# `command -v` first then fails here as it would on a fresh machine.
# The folder is build-without-TOOL[-TOOL...]/bin in the checkout, made afresh on each call at the
# same place and kept: a build folder configured through it names its compilers there, and the next
# call finds them again. The links are made before the command starts, so a program installed
# while it runs is not on its PATH: run the set-up scripts before.
# Usage: scripts/without-tools.sh TOOL... -- COMMAND [ARGUMENT...]
set -eu
hidden=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    hidden="$hidden $1"
    shift
done
if [ -z "$hidden" ] || [ $# -lt 2 ]; then
    echo "usage: scripts/without-tools.sh TOOL... -- COMMAND [ARGUMENT...]" >&2
    exit 2
fi
shift

bin=$(cd "$(dirname "$0")/.." && pwd)/build-without$(echo "$hidden" | tr ' ' '-')/bin
rm -rf "$bin"
mkdir -p "$bin"
# The first program of a name on PATH wins, as in a PATH search: ln refuses the later ones.
old_ifs=$IFS
IFS=:
for dir in $PATH; do
    [ -d "$dir" ] || continue
    find "$dir" -maxdepth 1 ! -type d -perm -u+x -exec ln -s -t "$bin" {} + 2>/dev/null || true
done
IFS=$old_ifs
for tool in $hidden; do
    rm -f "$bin/$tool"
done
echo "without-tools: \"$*\" with a PATH that hides$hidden"
PATH=$bin exec "$@"
