#!/bin/sh
# The project's test command: installs the Debian packages that are missing, builds everything in
# build/ with warnings as errors and runs the whole suite. Needs no display and no audio device.
set -eu
cd "$(dirname "$0")/.."

sh scripts/setup-debian.sh
# Through ccache when the machine has it (a developer's often does; nothing here needs it).
if command -v ccache >/dev/null; then launcher=ccache; else launcher=; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEMO33_WERROR=ON \
    -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"
cmake --build build -j 2
# Two tests at a time: every test process works in a temporary folder of its own.
ctest --test-dir build --output-on-failure -j 2
