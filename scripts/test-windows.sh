#!/bin/sh
# The Windows build's test command: installs what it needs (scripts/setup-windows.sh), builds the
# Windows libraries once and the project (scripts/build-windows.sh), runs the test suite under
# wine64 through ctest, then compares demo33.exe under Wine with the native program:
# - the data files the two builds generated, byte for byte;
# - the whole show headless on the deterministic clock: the trace lines (the "#" header aside);
# - jumps (--start to a scene, a time and a position) from the snapshots that run left: the same
#   lines, the whole show's from there;
# - a table of bad data files and bad options: the messages (separators aside) and exit codes;
# - the show from a data folder with non-ASCII letters in its name;
# - a recording to a folder of PNG frames and music.wav (the last scene): the same files;
# - the window under Xvfb with Wine's X11 driver: full screen on and off, a screenshot, ended with
#   Esc (skipped, saying why, without xvfb-run and xdotool).
# Prints the time of each stage; fails at the end if anything differed.
set -eu
cd "$(dirname "$0")/.."
. scripts/facts.sh
root=$(pwd)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
started=$(date +%s)
stage() { echo "== $1: $(( $(date +%s) - started )) s"; }
failed=0
fail() {
    echo "test-windows: $*" >&2
    failed=1
}

sh scripts/setup-windows.sh
stage "Windows set-up"
sh scripts/build-windows.sh
stage "Windows libraries and build"

# The build's private Wine prefix (build-windows.sh made it).
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEPREFIX="$root/build-windows/wine" WINEDLLOVERRIDES="mscoree,mshtml="
ctest --test-dir build-windows --output-on-failure -j 2 || fail "the test suite failed under Wine"
stage "test suite under Wine"

# The native side: the program from the native build.
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO33_WERROR=ON
fi
cmake --build build -j 2 --target demo33 demo33_data piisli_s3m
native=$root/build/bin/demo33
windows=$root/build-windows/bin/demo33.exe
for file in "$archive" "$module"; do
    cmp -s build/bin/$file build-windows/bin/$file || fail "build-windows/bin/$file differs from the native build's"
done

checks=$root/build-windows/checks
rm -rf "$checks"
mkdir -p "$checks/native" "$checks/wine"
cp "build/bin/$archive" "build/bin/$module" "$checks/"
cd "$checks"

# Runs the program of one side ($1: native or wine) in its own folder, with the rest as its
# arguments; its output (carriage returns dropped, backslashes as slashes) goes to out.txt and
# err.txt there, and its exit code is printed.
run() {
    side=$1
    shift
    set +e
    if [ "$side" = native ]; then
        (cd "$checks/native" && "$native" "$@" </dev/null >out.raw 2>err.raw)
    else
        (cd "$checks/wine" && "$wine" "$windows" "$@" </dev/null >out.raw 2>err.raw)
    fi
    code=$?
    set -e
    for stream in out err; do
        tr -d '\r' <"$checks/$side/$stream.raw" | tr '\\' '/' >"$checks/$side/$stream.txt"
    done
    echo $code
}

# Lines of a trace but its "#" header.
lines() { grep -v '^#' "$1"; }

lines_native=$checks/native/show.lines
export XDG_CACHE_HOME="$checks/native-cache"  # the native side's snapshots, not the user's
run native nosound --headless --deterministic --data ../$archive --music ../$module --trace show.txt >/dev/null
lines "$checks/native/show.txt" >"$lines_native"
code=$(run wine nosound --headless --deterministic --data ../$archive --music ../$module --trace show.txt)
lines "$checks/wine/show.txt" >"$checks/wine/show.lines"
if [ "$code" != 0 ] || ! cmp -s "$lines_native" "$checks/wine/show.lines"; then
    fail "the whole show under Wine (exit $code) differs from the native one:"
    diff "$lines_native" "$checks/wine/show.lines" | head -n 10 >&2 || true
else
    echo "The whole show under Wine: $(wc -l <"$lines_native") trace lines, the same as the native build's"
fi
stage "whole show under Wine and natively"

# Jumps: the run above left its snapshots in each side's cache; --start restores them. The lines
# from there are the whole show's on both sides.
for start in kellik 1:42.5 18/32; do
    run native nosound --headless --deterministic --start $start --data ../$archive --music ../$module \
        --trace start.txt >/dev/null
    lines "$checks/native/start.txt" >"$checks/native/start.lines"
    code=$(run wine nosound --headless --deterministic --start $start --data ../$archive --music ../$module \
        --trace start.txt)
    lines "$checks/wine/start.txt" >"$checks/wine/start.lines"
    first=$(head -n 1 "$checks/native/start.lines" | cut -d ' ' -f 1)
    if [ "$code" != 0 ] || ! cmp -s "$checks/native/start.lines" "$checks/wine/start.lines" ||
        ! tail -n +$((first + 1)) "$lines_native" | cmp -s - "$checks/native/start.lines"; then
        fail "--start $start under Wine (exit $code) does not give the whole show's lines from refresh $first"
    else
        echo "--start $start under Wine: the whole show's lines from refresh $first"
    fi
done
stage "jumps under Wine and natively"

# Bad data files and bad options: the same message and exit code on both sides.
mkdir -p a_directory
: >empty.dat
head -c 70000 "$archive" >cut.dat
: >empty.s3m
head -c 5000 /dev/zero | tr '\0' '\177' >garbage.s3m
head -c 60 "$module" >cut.s3m
cases=0
while IFS='|' read -r what args; do
    [ -n "$what" ] || continue
    cases=$((cases + 1))
    # shellcheck disable=SC2086 # the arguments are split on purpose
    code_native=$(run native $args)
    # shellcheck disable=SC2086
    code_wine=$(run wine $args)
    if [ "$code_native" != "$code_wine" ] || ! cmp -s native/err.txt wine/err.txt || ! cmp -s native/out.txt wine/out.txt
    then
        fail "$what ($args): under Wine exit $code_wine, natively $code_native; the messages:"
        diff native/err.txt wine/err.txt >&2 || true
        diff native/out.txt wine/out.txt >&2 || true
    fi
done <<EOF
archive missing|nosound --headless --data ../no_such.dat --music ../$module
archive empty|nosound --headless --data ../empty.dat --music ../$module
archive cut in a picture|nosound --headless --data ../cut.dat --music ../$module
archive is a folder|nosound --headless --data ../a_directory --music ../$module
module missing|nosound --headless --data ../$archive --music ../no_such.s3m
module empty|nosound --headless --data ../$archive --music ../empty.s3m
module garbage|nosound --headless --data ../$archive --music ../garbage.s3m
module cut in its header|nosound --headless --data ../$archive --music ../cut.s3m
module is a folder|nosound --headless --data ../$archive --music ../a_directory
fps not a number|--fps fast
fps negative|--fps -1
window size|--window 0x0
too many EMS pages|--ems-pages 70000
headless in full screen|--headless --fullscreen
unknown option|--no-such-option
unknown scene|--start nowhere
record to an unknown form|--record show.avi
record to standard output|--record -
EOF
echo "Bad files and options: $cases cases, the same messages and exit codes under Wine"
stage "messages and exit codes"

# A data folder named with letters outside ASCII.
folder="$checks/wine/dönem ünü ß"
mkdir -p "$folder"
cp "$archive" "$module" "$folder/"
code=$(run wine nosound --headless --deterministic --data "$folder/$archive" --music "$folder/$module" \
    --trace "$folder/show.txt")
if [ "$code" != 0 ] || ! lines "$folder/show.txt" | cmp -s - "$lines_native"; then
    fail "the show from \"$folder\" under Wine (exit $code) did not give the native trace"
    cat wine/err.txt >&2
else
    echo "A data folder with non-ASCII letters under Wine: the same trace"
fi
stage "non-ASCII data folder"

# A recording of the last scene to PNG frames and music.wav: the same files on both sides.
for side in native wine; do
    code=$(run $side --data ../$archive --music ../$module --record frames/ --start sorkki --size 320x240 \
        --fps 25)
    [ "$code" = 0 ] || fail "recording under $side: exit $code: $(cat $side/err.txt)"
done
frames=$(ls native/frames | grep -c '\.png$' || true)
if [ "$frames" -eq 0 ] || ! diff -r native/frames wine/frames >/dev/null; then
    fail "the recording under Wine differs from the native one ($frames frames natively):"
    diff -rq native/frames wine/frames | head -n 5 >&2 || true
else
    echo "Recording under Wine: $frames frames and music.wav ($(wc -c <native/frames/music.wav) bytes), the same files"
fi
stage "recording to frames"

# The window under Xvfb with Wine's X11 driver: opens, plays, and Esc ends it with exit code 0.
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
    # Wine's processes started by the runs above know no display: a fresh start inside Xvfb.
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    cat >window.sh <<EOF
#!/bin/sh
"$wine" "$windows" nosound --data ../$archive --music ../$module --window 640x480 >window.out 2>&1 &
program=\$!
shown=0
for i in \$(seq 1 120); do
    if xdotool search --name '^demo33' >/dev/null 2>&1; then shown=1; break; fi
    sleep 0.5
done
sleep 2
xdotool search --name '^demo33' getwindowname %@ >window.title 2>/dev/null || true
# Full screen on and off (F11, Alt+Enter), a screenshot (F12), then Esc.
for key in F11 alt+Return F12; do
    xdotool search --name '^demo33' windowactivate --sync key \$key >/dev/null 2>&1 || xdotool key \$key
    sleep 1
done
xdotool search --name '^demo33' windowactivate --sync key Escape >/dev/null 2>&1 || xdotool key Escape
wait \$program
code=\$?
echo "\$shown \$code" >window.result
/usr/lib/wine/wineserver -k 2>/dev/null || true
EOF
    (cd wine && timeout 180 xvfb-run -a -s "-screen 0 1024x768x24" sh ../window.sh) >/dev/null 2>&1 || true
    if [ "$(cat wine/window.result 2>/dev/null)" = "1 0" ] && [ -f wine/demo33-0001.png ]; then
        echo "The window under Wine: \"$(head -n 1 wine/window.title)\"; F11, Alt+Enter, F12 (demo33-0001.png)," \
            "then Esc ended it with exit code 0"
    else
        fail "the window under Wine: shown and exit code \"$(cat wine/window.result 2>/dev/null)\", not \"1 0\";" \
            "screenshot: $(ls wine/demo33-*.png 2>/dev/null || echo none)"
        cat wine/window.out >&2 || true
    fi
else
    echo "The window under Wine: skipped, xvfb-run or xdotool is not installed (apt-get install xvfb xdotool)"
fi
stage "window under Wine"

if [ "$failed" -ne 0 ]; then
    echo "test-windows: some checks failed (see above)" >&2
    exit 1
fi
echo "test-windows: every check passed"
