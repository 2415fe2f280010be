#!/bin/sh
# Installs what the web version needs on Debian 12: emscripten (em++), chromium for the browser
# tests, Debian's source package of libopenmpt (unpacked into build-web/src/ with apt-get source,
# after a deb-src entry beside the system's own makes source packages known to apt), whose
# library core scripts/build-web.sh compiles, and, for web/tests, playwright-core from npm
# (pinned by web/tests/package-lock.json; it drives the installed chromium and never downloads a
# browser). Safe to run again: what is already there is left alone.
set -eu
cd "$(dirname "$0")/.."
. scripts/apt.sh

add_source_packages
install_missing emscripten chromium dpkg-dev

fetch_source build-web/src libopenmpt libopenmpt-

if ! command -v npm >/dev/null; then
    echo "setup-web: npm is missing (it comes with Node.js)" >&2
    exit 1
fi
if [ ! -d web/tests/node_modules/playwright-core ]; then
    (cd web/tests && npm ci --no-audit --no-fund)
fi
