#!/bin/sh
# Times whole-show recordings with each filter asked for, in turn, so that a busy machine weighs
# on every filter alike: round 1 records with each filter, then round 2, and so on. Prints one
# line per recording (wall, user and system seconds of the program and ffmpeg together) and, at
# the end, the minimum and median wall time and processor time (user + system) of each filter and
# their ratio to the first filter's. On a shared machine the processor time moves less.
#
#   scripts/record-speed.sh [--build DIR] [--size WxH] [--start SCENE] [--runs N] [--out FILE] [FILTER...]
#
#   --build DIR  the build folder with bin/demo33 (default: build)
#   --size WxH   the frame size (default 1920x1440)
#   --start S    record from scene S to the end, for a shorter measure (default: the whole show)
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
start=""
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build="${2:?--build needs a folder}"; shift 2 ;;
        --size) size="${2:?--size needs WxH}"; shift 2 ;;
        --start) start="${2:?--start needs a scene}"; shift 2 ;;
        --runs) runs="${2:?--runs needs a number}"; shift 2 ;;
        --out) out="${2:?--out needs a file name}"; shift 2 ;;
        -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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
echo "# $size to $(basename "$out")${start:+ from $start}, $runs runs of each: $*"
round=1
while [ "$round" -le "$runs" ]; do
    for filter in "$@"; do
        load=$(cut -d' ' -f1 /proc/loadavg)
        if ! /usr/bin/time -o "$work/time" -f '%e %U %S' \
            "$program" --record "$out" --size "$size" ${start:+--start "$start"} --filter "$filter" --overwrite \
            2>"$work/said"; then
            cat "$work/said" >&2
            exit 1
        fi
        read -r wall user sys <"$work/time"
        echo "$filter $round wall $wall user $user sys $sys load-before $load"
        echo "$filter $wall $(echo "$user $sys" | awk '{ print $1 + $2 }')" >>"$work/walls"
    done
    round=$((round + 1))
done
rm -f "$out"

# The minimum and median of column $2 of the runs of filter $1.
stats() {
    grep "^$1 " "$work/walls" | cut -d' ' -f"$2" | sort -n |
        awk '{ v[NR] = $1 } END { print v[1], (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo "# seconds: minimum and median, and against $1"
for filter in "$@"; do
    echo "$filter $(stats "$filter" 2) $(stats "$filter" 3)" >>"$work/summary"
done
awk 'NR == 1 { w0 = $2; w1 = $3; c0 = $4; c1 = $5 }
     { printf "%-8s wall min %7.1f (%.2f x) median %7.1f (%.2f x)   cpu min %7.1f (%.2f x) median %7.1f (%.2f x)\n",
              $1, $2, $2 / w0, $3, $3 / w1, $4, $4 / c0, $5, $5 / c1 }' "$work/summary"
