#!/bin/sh
# Installs every Debian package the project needs to build, play, test and record (Xvfb and
# Mesa's software OpenGL for the window's and the GPU renderer's tests among them).
# Safe to run again: packages already present are left alone.
# With --web it then sets up and builds the web version too (scripts/setup-web.sh, build-web.sh).
# With --package it adds what making and checking the release packages needs beyond the suite
# (lintian, zip, unzip); the suite's own package checks use the tools of the main list.
set -eu
PACKAGES="build-essential cmake ninja-build pkg-config git
libsdl2-dev libopenmpt-dev libcli11-dev libpng-dev
libgtest-dev libgmock-dev libbenchmark-dev
libxmp-dev ffmpeg fonts-dejavu-core
clang libclang-rt-14-dev clang-format
desktop-file-utils appstream man-db file
xvfb x11-utils xdotool libgl1 libglx-mesa0 libegl1 libegl-mesa0 libgl1-mesa-dri"
case " $* " in *" --package "*) PACKAGES="$PACKAGES lintian zip unzip" ;; esac
. "$(dirname "$0")/apt.sh"
install_missing $PACKAGES
if [ "${1:-}" = "--web" ] || [ "${2:-}" = "--web" ]; then
    sh "$(dirname "$0")/setup-web.sh"
    sh "$(dirname "$0")/build-web.sh"
fi
