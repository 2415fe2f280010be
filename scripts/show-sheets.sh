#!/bin/sh
# Records the show at 640x480 and writes one contact sheet per scene: a frame at the scene's
# start, a frame just after every cue the music marks for it, and one every 2 s, each captioned
# with its time and music position. The cue rows come from make_music --cues, so the sheets
# follow the same list the music is measured against.
#
#   scripts/show-sheets.sh [--frames DIR] [--build DIR] OUT_DIR
#
#   --frames DIR  use frames recorded before (demo33 --record DIR --size 640x480) instead of
#                 recording anew (about a minute on a free machine)
#   --build DIR   the build folder with bin/demo33 and bin/make_music (default: build)
#
# Needs ffmpeg and the DejaVu fonts (scripts/setup-debian.sh installs both).
set -eu

frames=""
build="build"
while [ $# -gt 0 ]; do
    case "$1" in
        --frames) frames="${2:?--frames needs a folder}"; shift 2 ;;
        --build) build="${2:?--build needs a folder}"; shift 2 ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "show-sheets.sh: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done
out="${1:-}"
if [ -z "$out" ]; then
    echo "show-sheets.sh: give the folder to write the sheets to (see --help)" >&2
    exit 2
fi
for tool in "$build/bin/demo33" "$build/bin/make_music"; do
    if [ ! -x "$tool" ]; then
        echo "show-sheets.sh: $tool: not built (run cmake --build $build first)" >&2
        exit 1
    fi
done
command -v ffmpeg >/dev/null 2>&1 || { echo "show-sheets.sh: ffmpeg: not installed (scripts/setup-debian.sh)" >&2; exit 1; }
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -r "$font" ] || { echo "show-sheets.sh: $font: missing (install fonts-dejavu-core)" >&2; exit 1; }

mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT INT TERM

if [ -z "$frames" ]; then
    frames="$out/frames"
    if [ -e "$frames" ] && [ -n "$(ls -A "$frames" 2>/dev/null)" ]; then
        echo "show-sheets.sh: $frames is not empty; pass it with --frames or remove it" >&2
        exit 1
    fi
    "$build/bin/demo33" --record "$frames" --size 640x480
fi
[ -f "$frames/000000.png" ] || { echo "show-sheets.sh: $frames: no recorded frames (000000.png missing)" >&2; exit 1; }

# The show refreshes 35 times a second, a row lasts 0.12 s: row index r starts at frame
# r * 4.2. A cue's frame is taken two refreshes later, when the scene has acted on it; the
# frames every 2 s start 1 s into the scene, off the beat of the flashes on bar lines.
"$build/bin/make_music" --cues >"$work/cues.txt"
awk -v frames="$frames" '
    /^ *[0-9]+\/[0-9]+ / {
        split($1, pr, "/"); r = 64 * pr[1] + pr[2]
        if (!($2 in first)) { first[$2] = r; order[n++] = $2 }
        cue[$2] = cue[$2] " " r
    }
    END {
        for (i = 0; i < n; i++) {
            s = order[i]; start = first[s]; stop = (i + 1 < n) ? first[order[i + 1]] : 28 * 64
            f0 = int(start * 4.2); f1 = int(stop * 4.2)
            m = split(cue[s], rows, " ")
            for (k = 1; k <= m; k++) { f = int(rows[k] * 4.2) + 2; pick[f] = sprintf("%d/%d cue", int(rows[k] / 64), rows[k] % 64) }
            for (f = f0 + 35; f < f1; f += 70) if (!(f in pick)) pick[f] = ""
            for (f in pick) if (f + 0 >= f0 && f + 0 < f1) {
                file = sprintf("%s/%06d.png", frames, f)
                printf "%02d %s %06d %s %s\n", i, s, f, file, pick[f]
            }
            delete pick
        }
    }' "$work/cues.txt" | sort >"$work/picks.txt"

# Caption every picked frame, then tile each scene's frames six to a row.
cut -d' ' -f1,2 "$work/picks.txt" | uniq | while read -r index scene; do
    list="$work/$index.txt"
    : >"$list"
    grep "^$index $scene " "$work/picks.txt" | while read -r _ _ f file label; do
        [ -f "$file" ] || continue
        t=$(awk -v f="$f" 'BEGIN { printf "%.1f s", f / 35 }')
        row=$(awk -v f="$f" 'BEGIN { r = int(f / 4.2); printf "%d/%d", int(r / 64), r % 64 }')
        caption="$t  $row  $label"
        ffmpeg -nostdin -v error -y -i "$file" -vf "scale=320:240,pad=320:262:0:0:color=0x202020,drawtext=fontfile=$font:text='$caption':x=6:y=245:fontsize=14:fontcolor=white" "$work/c$index-$f.png"
        echo "file '$work/c$index-$f.png'" >>"$list"
    done
    count=$(wc -l <"$list")
    [ "$count" -gt 0 ] || continue
    rows=$(( (count + 5) / 6 ))
    # Blank tiles fill the last row so that the tile filter emits the sheet.
    ffmpeg -nostdin -v error -y -f lavfi -i color=c=0x101010:s=320x262 -frames:v 1 "$work/blank.png"
    i=$count
    while [ "$i" -lt $(( rows * 6 )) ]; do echo "file '$work/blank.png'" >>"$list"; i=$(( i + 1 )); done
    ffmpeg -nostdin -v error -y -f concat -safe 0 -i "$list" -vf "tile=6x$rows:margin=4:padding=4:color=0x101010" \
        -frames:v 1 "$out/$index-$scene.png"
    echo "$out/$index-$scene.png: $count frames"
done
