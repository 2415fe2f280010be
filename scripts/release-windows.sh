#!/bin/sh
# The Windows archive: builds the Windows version (scripts/setup-windows.sh, build-windows.sh) and
# writes DIST/demo33-<version>-win64.zip, one folder holding
#   demo33.exe               the program, static (no DLLs beside it), its debug information removed
#   data.dat, piisli.s3m     the pictures and the music
#   README.txt               how to start it, the keys, the options, how to record with ffmpeg
#   LICENSE.txt, THIRD-PARTY.txt, third-party/   the licenses of everything linked in
# Then unpacks the zip into a temporary folder and plays the whole show from there under Wine,
# started from another folder, so the program must find its data beside itself: the trace must be
# the native program's. With SOURCE_DATE_EPOCH set, the zip is the same byte for byte on every run.
# Usage: scripts/release-windows.sh DIST
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
dist=${1:?usage: scripts/release-windows.sh DIST}
case "$dist" in /*) ;; *) dist=$root/$dist ;; esac
mkdir -p "$dist"
version=$(sed -n 's/^project(demo33 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=demo33-$version-win64
triple=x86_64-w64-mingw32

sh scripts/setup-windows.sh
command -v zip >/dev/null || { echo "release-windows: zip is missing (scripts/setup-debian.sh --package installs it)" >&2; exit 1; }
sh scripts/build-windows.sh
bin=build-windows/bin
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEPREFIX="$root/build-windows/wine" WINEDLLOVERRIDES="mscoree,mshtml="

# The license texts of what is linked into demo33.exe, from the Debian packages the build used.
source_of() { ls -d build-windows/src/"$1"*/ 2>/dev/null | tail -n 1; }
for package in libsdl2-2 libopenmpt-0 libpng1.6-1 zlib-1; do
    [ -f "$(source_of $package)debian/copyright" ] ||
        { echo "release-windows: the source of $package is not in build-windows/src/" >&2; exit 1; }
done
for doc in mingw-w64-x86-64-dev gcc-mingw-w64-base libcli11-dev; do
    [ -f /usr/share/doc/$doc/copyright ] || { echo "release-windows: /usr/share/doc/$doc/copyright is missing" >&2; exit 1; }
done

stage=$(mktemp -d "${TMPDIR:-/tmp}/demo33-win.XXXXXX")
trap 'rm -rf "$stage"' EXIT
dir=$stage/$name
mkdir -p "$dir/third-party"
$triple-strip -o "$dir/demo33.exe" $bin/demo33.exe
cp $bin/data.dat $bin/piisli.s3m "$dir/"
# The Debian version of a library's source package (its patch level too), from debian/changelog.
version_of() { sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$(source_of "$1")debian/changelog"; }
cp "$(source_of libsdl2-2)debian/copyright" "$dir/third-party/SDL2.copyright.txt"
cp "$(source_of libopenmpt-0)debian/copyright" "$dir/third-party/libopenmpt.copyright.txt"
cp "$(source_of libopenmpt-0)LICENSE" "$dir/third-party/libopenmpt.LICENSE.txt"
cp "$(source_of libpng1.6-1)debian/copyright" "$dir/third-party/libpng.copyright.txt"
cp "$(source_of zlib-1)debian/copyright" "$dir/third-party/zlib.copyright.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$dir/third-party/mingw-w64.copyright.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$dir/third-party/gcc-runtime.copyright.txt"
cp /usr/share/doc/libcli11-dev/copyright "$dir/third-party/CLI11.copyright.txt"
cp LICENSE "$dir/LICENSE.txt"
cat >"$dir/THIRD-PARTY.txt" <<NOTES
Third-party code in demo33.exe
==============================

The show, its program and its data files are the demo33 developers' own work under the MIT
license (LICENSE.txt). Linked into demo33.exe with them, each from the Debian package named:

  SDL2 $(version_of libsdl2-2 libsdl2) (window, keys, sound)            zlib license
      third-party/SDL2.copyright.txt
  libopenmpt $(version_of libopenmpt-0 libopenmpt) (the module player)          BSD-3-clause
      third-party/libopenmpt.copyright.txt, third-party/libopenmpt.LICENSE.txt
  libpng $(version_of libpng1.6-1 libpng1.6) (screenshots and recorded frames)  libpng license
      third-party/libpng.copyright.txt
  zlib $(version_of zlib-1 zlib) (under libpng)                       zlib license
      third-party/zlib.copyright.txt
  CLI11 $(dpkg-query -W -f='${Version}' libcli11-dev) (the command line)              BSD-3-clause
      third-party/CLI11.copyright.txt
  The MinGW-w64 runtime and winpthreads $(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)   ZPL, MIT and others, as listed
      third-party/mingw-w64.copyright.txt
  GCC's runtime libraries (libstdc++, libgcc) $(dpkg-query -W -f='${Version}' gcc-mingw-w64-base)
      GPL 3 with the GCC Runtime Library Exception
      third-party/gcc-runtime.copyright.txt

The .copyright.txt files are the packages' own debian/copyright, unchanged.
NOTES

# README.txt: the options as the program itself lists them.
help=$("$wine" $bin/demo33.exe --help </dev/null | tr -d '\r' | sed '/^Usage:/d')
cat >"$dir/README.txt" <<README
demo33 $version for Windows
$(echo "demo33 $version for Windows" | sed 's/./=/g')

A real-time audiovisual show: one Scream Tracker 3 module plays while ten visual scenes run in
step with it on a 320 x 400, 256-colour screen. The music alone sets the pace.

Starting it
-----------
Double-click demo33.exe. The show opens in a window with its music and ends by itself after
about three and a half minutes, or when you press Esc. A console window opens beside it: the show
prints its loading dots and its closing line there, as it did on the screen of a PC of its day.

From a command prompt, in this folder:

    demo33.exe                       the show in a window, with sound
    demo33.exe --fullscreen          in full screen
    demo33.exe --start kurttu        from the fifth scene on (a name or a number 1..10)
    demo33.exe nosound               without sound (the music still sets the pace)

data.dat and piisli.s3m are looked for in the current folder, then beside demo33.exe; --data
and --music name other files.

Keys
----
    Esc                 ends the show
    Alt+Enter or F11    full screen on and off
    F12                 saves a screenshot (demo33-0001.png, ...) in the current folder
    PageDown            skips to the start of the next scene
    PageUp              back to the start of this scene (or the one before)
    Space               pauses and resumes picture and music

Recording a video
-----------------
    demo33.exe --record show.mp4     H.264 and AAC, 1280 x 960 at 35 frames a second
    demo33.exe --record show.mkv     lossless (FFV1 and FLAC)
    demo33.exe --record frames\\      numbered PNG frames and music.wav, without ffmpeg

A video needs ffmpeg: put ffmpeg.exe beside demo33.exe or in a folder on PATH. The recording is
rendered as fast as the machine allows, not in real time; --size and --fps set its frame size and
rate.

Exit codes
----------
0 the show ran to its end or Esc was pressed; anything else means it could not run, and one line
says why (see the list under Options).

Options
-------
$help

Files
-----
demo33.exe, data.dat and piisli.s3m (the program, its pictures and its music), LICENSE.txt (MIT),
THIRD-PARTY.txt and third-party\\ (the licenses of the code linked into demo33.exe).
README

# Windows line ends in the texts a person reads in Notepad.
for text in "$dir"/*.txt "$dir"/third-party/*.txt; do
    sed -i 's/\r*$/\r/' "$text"
done

epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
find "$stage" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
chmod 755 "$dir/demo33.exe"
find "$stage" -exec touch -h -d "@$epoch" {} +
zipfile=$dist/$name.zip
rm -f "$zipfile"
(cd "$stage" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -q -X -D -9 "$zipfile" -@)

# The archive as a person gets it: unpacked elsewhere, started from another folder.
check=$stage/check
mkdir -p "$check/elsewhere"
(cd "$check" && unzip -q "$zipfile")
(cd "$check/elsewhere" && "$wine" "../$name/demo33.exe" nosound --headless --deterministic --trace show.txt \
    </dev/null >/dev/null 2>"$check/errors.txt") || {
    echo "release-windows: the unpacked demo33.exe failed under Wine:" >&2
    cat "$check/errors.txt" >&2
    exit 1
}
if [ -x build/bin/demo33 ] && [ -f build/bin/data.dat ]; then
    build/bin/demo33 nosound --headless --deterministic --data build/bin/data.dat --music build/bin/piisli.s3m \
        --trace "$check/native.txt" </dev/null >/dev/null
    grep -v '^#' "$check/native.txt" >"$check/native.lines"
    grep -v '^#' "$check/elsewhere/show.txt" >"$check/windows.lines"
    if ! cmp -s "$check/native.lines" "$check/windows.lines"; then
        echo "release-windows: the unpacked demo33.exe's trace differs from the native program's" >&2
        exit 1
    fi
else
    echo "release-windows: no native build (build/bin/demo33) to compare the unpacked program's trace with"
fi
echo "Windows archive: $zipfile ($(wc -c <"$zipfile") bytes); unpacked, it plays the whole show under Wine"
