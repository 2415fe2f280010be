#!/bin/sh
# Packs the web version built by scripts/build-web.sh (build-web/out/) into one zip a person can
# put on any static web server: the page, demo33.js and demo33.wasm, the two data files and the
# snapshots of their scene starts, a short
# README, the project's LICENSE and the notices of the third-party code compiled into the wasm
# (libopenmpt, CLI11, and emscripten's runtime and C/C++ libraries), taken from the Debian
# packages the build used. With SOURCE_DATE_EPOCH set, every file in the zip carries that time
# and the zip is the same byte for byte on every run.
# Usage: scripts/web-bundle.sh OUT.zip
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/facts.sh
out=$1
case "$out" in /*) ;; *) out=$root/$out ;; esac
version=$(sed -n 's/^project(demo33 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=demo33-$version-web
web=build-web/out
for f in index.html main.js demo33.js demo33.wasm "$archive" "$module" demo33-35fps.snapshots; do
    [ -f "$web/$f" ] || { echo "web-bundle: $web/$f is missing: run scripts/build-web.sh first" >&2; exit 1; }
done
openmpt=$(ls -d build-web/src/libopenmpt-*/ 2>/dev/null | tail -n 1)
[ -n "$openmpt" ] && [ -f "${openmpt}debian/copyright" ] ||
    { echo "web-bundle: the libopenmpt source package is not in build-web/src/: run scripts/setup-web.sh" >&2; exit 1; }
emscripten_copyright=/usr/share/doc/emscripten/copyright
[ -f $emscripten_copyright ] || { echo "web-bundle: $emscripten_copyright is missing (package emscripten)" >&2; exit 1; }
command -v zip >/dev/null || { echo "web-bundle: zip is missing (scripts/setup-debian.sh --package installs it)" >&2; exit 1; }

stage=$(mktemp -d "${TMPDIR:-/tmp}/demo33-web.XXXXXX")
trap 'rm -rf "$stage"' EXIT
dir=$stage/$name
mkdir -p "$dir/third-party"
# Everything the build wrote there: the page and its scripts, the show, the data files.
find "$web" -maxdepth 1 -type f -exec cp {} "$dir/" \;
cp LICENSE "$dir/LICENSE"
openmpt_version=$(basename "$openmpt" | sed 's/^libopenmpt-//')
emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)
cp "${openmpt}debian/copyright" "$dir/third-party/libopenmpt.copyright"
cp "${openmpt}LICENSE" "$dir/third-party/libopenmpt.LICENSE"
cp $emscripten_copyright "$dir/third-party/emscripten.copyright"
cli11_copyright=/usr/share/doc/libcli11-dev/copyright
[ -f $cli11_copyright ] || { echo "web-bundle: $cli11_copyright is missing (package libcli11-dev)" >&2; exit 1; }
cp $cli11_copyright "$dir/third-party/CLI11.copyright"
cat > "$dir/THIRD-PARTY.md" <<NOTES
# Third-party code in demo33.wasm and demo33.js

The show, its page and its data files are the demo33 developers' own work under the MIT license
(\`LICENSE\`). Compiled into \`demo33.wasm\` and \`demo33.js\` with them:

| Code | From the Debian source package | License | Notices |
|---|---|---|---|
| libopenmpt's library core (the module player) | libopenmpt $openmpt_version | BSD-3-clause | \`third-party/libopenmpt.copyright\`, \`third-party/libopenmpt.LICENSE\` |
| CLI11 (the command line's parser, header-only) | libcli11-dev $(dpkg-query -W -f='${Version}' libcli11-dev) | BSD-3-clause | \`third-party/CLI11.copyright\` |
| emscripten's runtime and its system libraries (musl libc, libc++, libc++abi, compiler-rt, dlmalloc) | emscripten $emscripten_version | MIT or NCSA; the libraries under their own licenses, each listed | \`third-party/emscripten.copyright\` |

The \`.copyright\` files are the packages' own \`debian/copyright\`, unchanged.
NOTES
cat > "$dir/README.md" <<README
# demo33 $version for the web browser

A real-time audiovisual show: one module plays while ten visual scenes run in step with it.

Serve this folder with any static web server and open it in a browser, for example:

    python3 -m http.server --directory . 8000     # then open http://localhost:8000/

No special headers are needed (the page uses no threads, so no cross-origin isolation). Opening
\`index.html\` straight from the disk (file://) does not work: browsers refuse to fetch the wasm
and the data files that way.

Click **Play** to play with sound, or **Play without sound**. Esc ends the show; F11,
Alt+Enter or the **Full screen** button toggle full screen; the page lists the other keys.
The page's address takes the program's options as parameters (\`?fps=60&start=kellik\`); \`?help\`
lists them.

Files: \`index.html\` and its scripts (the page), \`demo33.js\` and \`demo33.wasm\` (the show),
\`$archive\` and \`$module\` (its pictures and music), \`demo33-35fps.snapshots\` (the
show's state at each scene start, for the timeline's seeks), \`LICENSE\` (MIT), \`THIRD-PARTY.md\` and
\`third-party/\` (the licenses of the code compiled in with the show).
README

# Same names, order, times and permissions on every run; no owner or extra attributes.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
find "$stage" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
find "$stage" -exec touch -h -d "@$epoch" {} +
rm -f "$out"
(cd "$stage" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -q -X -D -9 "$out" -@)
echo "web bundle: $out"
