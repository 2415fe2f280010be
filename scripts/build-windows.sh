#!/bin/sh
# Builds the Windows version in build-windows/ with the MinGW-w64 cross compiler
# (cmake/toolchain-mingw64.cmake). First, once per checkout, the third-party libraries are
# compiled as static libraries into build-windows/deps/ from Debian's source packages, which
# scripts/setup-windows.sh unpacks into build-windows/src/: zlib, libpng, libopenmpt, libxmp and
# SDL2, plus GoogleTest from Debian's googletest package and the header-only CLI11. Nothing is
# downloaded here. A library whose stamp file is in build-windows/deps/ is not built again.
# Then the project is configured and built; programs the build runs (the data generators, the
# test listing) run under wine64. Arguments are handed to the final cmake --build.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
triple=x86_64-w64-mingw32
src=$root/build-windows/src
deps=$root/build-windows/deps
work=$root/build-windows/deps-build
toolchain=$root/cmake/toolchain-mingw64.cmake
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"

for tool in $triple-gcc-posix $triple-g++-posix cmake ninja make; do
    if ! command -v $tool >/dev/null; then
        echo "build-windows: $tool is missing; run scripts/setup-windows.sh first" >&2
        exit 1
    fi
done

# The unpacked source folder of a package, e.g. source libsdl2-2 -> .../libsdl2-2.26.5+dfsg.
source_of() {
    found=$(ls -d "$src/$1"*/ 2>/dev/null | tail -n 1)
    if [ -z "$found" ]; then
        echo "build-windows: no source of $1 in $src/; run scripts/setup-windows.sh first" >&2
        exit 1
    fi
    echo "${found%/}"
}

# The heavy builds give way to everything else on the machine.
heavy() { nice -n 19 "$@"; }

# Through ccache when it is there (the libraries and the project alike), so that a fresh checkout
# on the same machine builds again from its cache; without it, the compilers are run directly.
if command -v ccache >/dev/null; then launcher=ccache; else launcher=; fi
cc="${launcher:+$launcher }$triple-gcc-posix"
cxx="${launcher:+$launcher }$triple-g++-posix"

# A fresh copy of a source tree to build in (the unpacked sources stay as they came).
fresh_copy() {
    rm -rf "$work/$2"
    mkdir -p "$work"
    cp -a "$1" "$work/$2"
}

cmake_library() {
    name=$1
    shift
    heavy cmake -S "$work/$name" -B "$work/$name/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDEMO33_WINDOWS_DEPS="$deps" \
        -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" "$@" >"$work/$name.log"
    heavy cmake --build "$work/$name/_build" -j 2 >>"$work/$name.log"
    cmake --install "$work/$name/_build" >>"$work/$name.log"
}

autotools_library() {
    name=$1
    shift
    (cd "$work/$name" &&
        heavy ./configure --host=$triple --prefix="$deps" --disable-shared --enable-static \
            CC="$cc" CXX="$cxx" CFLAGS=-O2 CXXFLAGS=-O2 "$@" &&
        heavy make -j 2 && make install) >"$work/$name.log" 2>&1
}

build_zlib() {
    fresh_copy "$(source_of zlib-1)" zlib
    (cd "$work/zlib" &&
        CHOST=$triple CC="$cc" AR=$triple-ar RANLIB=$triple-ranlib CFLAGS=-O2 \
            heavy ./configure --static --prefix="$deps" &&
        heavy make -j 2 libz.a && make install) >"$work/zlib.log" 2>&1
}

build_libpng() {
    fresh_copy "$(source_of libpng1.6-1)" libpng
    cmake_library libpng -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
}

build_libopenmpt() {
    fresh_copy "$(source_of libopenmpt-0)" libopenmpt
    # The library alone: the show plays S3M modules, so none of the optional decoders.
    autotools_library libopenmpt --disable-openmpt123 --disable-examples --disable-tests \
        --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
        --without-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
        --without-sdl2 --without-sndfile --without-flac
}

build_libxmp() {
    fresh_copy "$(source_of libxmp-4)" libxmp
    autotools_library libxmp
    # xmp.h declares its functions as imported from a DLL unless told the library is static.
    sed -i 's/^Cflags:.*/& -DBUILDING_STATIC/' "$deps/lib/pkgconfig/libxmp.pc"
}

build_sdl2() {
    fresh_copy "$(source_of libsdl2-2)" sdl2
    cmake_library sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
}

build_googletest() {
    fresh_copy /usr/src/googletest googletest
    cmake_library googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

# Header-only: the headers and the relocatable CMake package of Debian's libcli11-dev.
build_cli11() {
    mkdir -p "$deps/include" "$deps/share/cmake"
    rm -rf "$deps/include/CLI" "$deps/share/cmake/CLI11"
    cp -a /usr/include/CLI "$deps/include/CLI"
    cp -a /usr/share/cmake/CLI11 "$deps/share/cmake/CLI11"
}

# The version a library is built from: the Debian version of its unpacked source package (the
# first line of debian/changelog), or of the installed package for GoogleTest and CLI11.
version_of() {
    case $1 in
        zlib) folder=$(source_of zlib-1) ;;
        libpng) folder=$(source_of libpng1.6-1) ;;
        libopenmpt) folder=$(source_of libopenmpt-0) ;;
        libxmp) folder=$(source_of libxmp-4) ;;
        sdl2) folder=$(source_of libsdl2-2) ;;
        googletest) dpkg-query -W -f='${Version}' googletest; return ;;
        cli11) dpkg-query -W -f='${Version}' libcli11-dev; return ;;
    esac
    sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$folder/debian/changelog"
}

# The order matters: libpng finds zlib in the prefix. A library's stamp holds the version it was
# built from: another version of its source (a newer one fetched) builds it again.
deps_started=$(date +%s)
built=""
for library in zlib libpng libopenmpt libxmp sdl2 googletest cli11; do
    version=$(version_of $library)
    built="$built $library $version,"
    stamp=$deps/.built-$library
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then continue; fi
    started=$(date +%s)
    echo "== Building $library $version for Windows into build-windows/deps/ (log: build-windows/deps-build/$library.log)"
    if ! build_$library; then
        echo "build-windows: building $library failed; the end of its log:" >&2
        tail -n 30 "$work/$library.log" >&2 || true
        exit 1
    fi
    rm -rf "${work:?}/$library"
    echo "$version" >"$stamp"
    echo "== $library: $(( $(date +%s) - started )) s"
done
echo "== Windows libraries ready: $(( $(date +%s) - deps_started )) s;${built%,}"

# The build runs its programs under wine64 in a private prefix (as the toolchain file says):
# made here once, before programs that run side by side could race to create it.
export WINEDEBUG=-all WINEPREFIX="$root/build-windows/wine" WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== Making the Wine prefix build-windows/wine/"
    /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
fi

# The project: the program, the show's libraries, the data generators and the tests, in
# build-windows/ (or the folder DEMO33_WINDOWS_PROJECT names: CI builds one library there as a
# fresh machine would, beside the real build).
project=${DEMO33_WINDOWS_PROJECT:-build-windows}
cmake -S . -B "$project" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDEMO33_WINDOWS_DEPS="$deps" \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher" \
    -DDEMO33_WERROR=ON -DDEMO33_BENCH=OFF -DDEMO33_FUZZ=OFF
cmake --build "$project" -j 2 "$@"
