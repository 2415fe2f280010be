#!/bin/sh
# Times whole-show recordings with each filter asked for, in turn, so that a busy machine weighs
# on every filter alike: round 1 records with each filter, then round 2, and so on. Prints one
# line per recording (wall, user and system seconds of the program and ffmpeg together) and, at
# the end, the minimum and median wall time of each filter and their ratio to the first filter's.
#
#   scripts/record-speed.sh [--build DIR] [--size WxH] [--runs N] [--out FILE] [FILTER...]
#
#   --build DIR  the build folder with bin/demo33 (default: build)
#   --size WxH   the frame size (default 1920x1440)
#   --runs N     recordings of each filter (default 3)
#   --out FILE   the video recorded, overwritten each time and removed at the end; its extension
#                picks the form (default: a temporary .mp4)
#   FILTER...    the filters to compare (default: sharp crt)
#
# Needs ffmpeg for a video. Not a test: the figures go to bench/README.md by hand.
set -eu

build="build"
size="1920x1440"
runs=3
out=""
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build="${2:?--build needs a folder}"; shift 2 ;;
        --size) size="${2:?--size needs WxH}"; shift 2 ;;
        --runs) runs="${2:?--runs needs a number}"; shift 2 ;;
        --out) out="${2:?--out needs a file name}"; shift 2 ;;
        -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "record-speed.sh: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || set -- sharp crt
program="$build/bin/demo33"
if [ ! -x "$program" ]; then
    echo "record-speed.sh: $program not found: build first (cmake --build $build)" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "$out" ] || out="$work/show.mp4"

echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
echo "# $size to $(basename "$out"), $runs runs of each: $*"
round=1
while [ "$round" -le "$runs" ]; do
    for filter in "$@"; do
        load=$(cut -d' ' -f1 /proc/loadavg)
        if ! /usr/bin/time -o "$work/time" -f '%e %U %S' \
            "$program" --record "$out" --size "$size" --filter "$filter" --overwrite 2>"$work/said"; then
            cat "$work/said" >&2
            exit 1
        fi
        read -r wall user sys <"$work/time"
        echo "$filter $round wall $wall user $user sys $sys load-before $load"
        echo "$filter $wall" >>"$work/walls"
    done
    round=$((round + 1))
done
rm -f "$out"

echo "# filter: minimum and median wall seconds, and against $1"
for filter in "$@"; do
    grep "^$filter " "$work/walls" | cut -d' ' -f2 | sort -n >"$work/sorted"
    n=$(wc -l <"$work/sorted")
    min=$(head -n 1 "$work/sorted")
    median=$(awk -v n="$n" '{ v[NR] = $1 } END { print (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }' "$work/sorted")
    echo "$filter $min $median" >>"$work/summary"
done
awk 'NR == 1 { m0 = $2; d0 = $3 } { printf "%-8s min %7.1f s (%.2f x)  median %7.1f s (%.2f x)\n", $1, $2, $2 / m0, $3, $3 / d0 }' \
    "$work/summary"
