#!/bin/sh
# Installs what the Windows build needs on Debian 12: the MinGW-w64 cross compiler with POSIX
# threads, wine64 to run the cross-built programs and tests, GoogleTest's and CLI11's sources
# (the same packages the native build uses), Xvfb and xdotool (the window checked under Wine), zip
# (the Windows archive), and Debian's source packages of the libraries
# scripts/build-windows.sh compiles for Windows: SDL2, libopenmpt, libpng, zlib and libxmp (the
# second module player of the music tests). The sources are unpacked into build-windows/src/ with
# apt-get source, after a deb-src entry beside the system's own makes source packages known to
# apt. Safe to run again: what is already there is left alone.
set -eu
cd "$(dirname "$0")/.."
. scripts/apt.sh

add_source_packages
install_missing g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine64 dpkg-dev make cmake ninja-build pkg-config \
    googletest libcli11-dev xvfb xauth xdotool zip unzip

# One folder per source package: apt-get source unpacks NAME-VERSION/ beside its archives. The
# newest version apt lists is preferred (the security archive's); when its files cannot be had,
# fetch_source warns and takes the next newest. The versions unpacked are listed at the end.
src=build-windows/src
for pair in libsdl2:libsdl2-2 libopenmpt:libopenmpt-0 libpng1.6:libpng1.6-1 zlib:zlib-1 \
            libxmp:libxmp-4; do
    fetch_source $src "${pair%%:*}" "${pair#*:}"
done
echo "Windows library sources in $src/:"
for pair in libsdl2:libsdl2-2 libopenmpt:libopenmpt-0 libpng1.6:libpng1.6-1 zlib:zlib-1 \
            libxmp:libxmp-4; do
    folder=$(ls -d $src/"${pair#*:}"*/ | tail -n 1)
    have=$(source_version "$folder")
    newest=$(newest_source_version "${pair%%:*}")
    if [ -n "$newest" ] && dpkg --compare-versions "$have" lt "$newest"; then
        echo "    ${pair%%:*} $have: OLDER than the newest listed, $newest (remove ${folder%/}/ and run" \
            "this again to try to fetch it)"
    else
        echo "    ${pair%%:*} $have"
    fi
done
