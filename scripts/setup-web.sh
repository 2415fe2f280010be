#!/bin/sh
# Installs what the web version needs on Debian 12: emscripten (em++), chromium for the browser
# tests, Debian's source package of libopenmpt (unpacked into build-web/src/ with apt-get source,
# after a deb-src entry beside the system's own makes source packages known to apt), whose
# library core scripts/build-web.sh compiles, and, for web/tests, playwright-core from npm
# (pinned by web/tests/package-lock.json; it drives the installed chromium and never downloads a
# browser). Safe to run again: what is already there is left alone.
set -eu
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

sources=/etc/apt/sources.list.d/demo33-src.sources
if [ ! -f $sources ]; then
    echo "Adding Debian's source packages to apt ($sources)"
    # The same archives and suites as the binary packages, as deb-src entries.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources
    else
        printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' \
            'Suites: bookworm bookworm-updates' 'Components: main' \
            'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
    fi | $SUDO tee $sources >/dev/null
    $SUDO apt-get update -q
fi

missing=""
for p in emscripten chromium dpkg-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
fi

src=build-web/src
if ! ls -d $src/libopenmpt-*/libopenmpt >/dev/null 2>&1; then
    echo "Fetching the source package of libopenmpt into $src/"
    mkdir -p $src
    (cd $src && apt-get source -q libopenmpt)
fi

if ! command -v npm >/dev/null; then
    echo "setup-web: npm is missing (it comes with Node.js)" >&2
    exit 1
fi
if [ ! -d web/tests/node_modules/playwright-core ]; then
    (cd web/tests && npm ci --no-audit --no-fund)
fi
