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

# One folder per source package: apt-get source unpacks NAME-VERSION/ beside its archives.
src=build-windows/src
mkdir -p $src
for pair in libsdl2:libsdl2-2 libopenmpt:libopenmpt-0 libpng1.6:libpng1.6-1 zlib:zlib-1 \
            libxmp:libxmp-4; do
    package=${pair%%:*}
    folder=${pair#*:}
    if ! ls -d $src/$folder*/ >/dev/null 2>&1; then
        echo "Fetching the source package of $package into $src/"
        # A version that only an update archive lists may not be served there as source: then
        # the newest version that is served, as apt-cache lists them.
        (cd $src && apt-get source -q "$package") || (
            cd $src
            for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -r -V); do
                if apt-get source -q "$package=$version"; then exit 0; fi
            done
            echo "setup-windows: no source package of $package could be fetched" >&2
            exit 1
        )
    fi
done
