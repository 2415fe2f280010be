#!/bin/sh
# The web version's test command: installs what it needs (scripts/setup-web.sh), builds the native
# program (whose trace the browser's is compared with) and the web version, then runs the browser
# tests in Debian's chromium with node's test runner. With --bundle the tests run instead against
# the web bundle (scripts/web-bundle.sh, written to build-web/demo33-<version>-web.zip) unpacked
# into a temporary folder: what a person puts on a web server.
set -eu
cd "$(dirname "$0")/.."

sh scripts/setup-web.sh
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO33_WERROR=ON
fi
cmake --build build -j 2 --target demo33 demo33_data piisli_s3m present_reference
sh scripts/build-web.sh
if [ "${1:-}" = "--bundle" ]; then
    version=$(sed -n 's/^project(demo33 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    sh scripts/web-bundle.sh "build-web/demo33-$version-web.zip"
    unpacked=$(mktemp -d "${TMPDIR:-/tmp}/demo33-web-bundle.XXXXXX")
    trap 'rm -rf "$unpacked"' EXIT
    zip_file="$(pwd)/build-web/demo33-$version-web.zip"
    (cd "$unpacked" && unzip -q "$zip_file")
    DEMO33_WEB_OUT="$unpacked/demo33-$version-web" node --test web/tests/
else
    node --test web/tests/
fi
