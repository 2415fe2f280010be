#!/bin/sh
# Builds the web version into build-web/out/: demo33.js and demo33.wasm, the page and the two data
# files. Needs the packages of scripts/setup-web.sh; the data files come from the native
# build in build/ (configured here when it is not there yet). The module player is compiled with
# em++ from Debian's source package of libopenmpt, which scripts/setup-web.sh unpacks into
# build-web/src/: nothing is downloaded here.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/facts.sh
# Debian's emscripten needs its JavaScript modules from the system's node path.
export NODE_PATH=/usr/share/nodejs

# The data files come from the native build's generators.
if [ ! -f "build/bin/$archive" ] || [ ! -f "build/bin/$module" ]; then
    [ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j 2 --target demo33_data piisli_s3m
fi

src=build-web/src
if ! ls -d $src/libopenmpt-*/libopenmpt >/dev/null 2>&1; then
    echo "build-web: the libopenmpt source package is not in $src/; run scripts/setup-web.sh first" >&2
    exit 1
fi
openmpt=$(ls -d "$root"/$src/libopenmpt-*/ | tail -n 1)

emcmake cmake -S web -B build-web/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLIBOPENMPT_SOURCE_DIR="$openmpt" -DDEMO33_WEB_OUT="$root/build-web/out" -DDEMO33_WERROR=ON
# The page's files are copied at configure time: a script the page no longer has must not stay.
for f in build-web/out/*.js build-web/out/*.html; do
    [ -e "$f" ] || continue
    name=$(basename "$f")
    [ "$name" = demo33.js ] || [ -f "web/page/$name" ] || rm -f "$f"
done
cmake --build build-web/cmake -j 2 "$@"
cp "build/bin/$archive" "build/bin/$module" build-web/out/
# The snapshots of the scene starts for the bundled data files at the default fps, which the page
# fetches, so that a first visit's seek begins from the nearest scene start at once.
if [ ! -x build/bin/demo33 ]; then
    cmake --build build -j 2 --target demo33
fi
build/bin/demo33 --make-snapshots build-web/out >/dev/null
echo "The page is in build-web/out/: serve it with (cd build-web/out && python3 -m http.server)"
