#!/bin/sh
# The web version's test command: installs what it needs (scripts/setup-web.sh), builds the native
# program (whose trace the browser's is compared with) and the web version, then runs the browser
# tests in Debian's chromium with node's test runner.
set -eu
cd "$(dirname "$0")/.."

sh scripts/setup-web.sh
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO33_WERROR=ON
fi
cmake --build build -j 2 --target demo33 demo33_data piisli_s3m
sh scripts/build-web.sh
node --test web/tests/
