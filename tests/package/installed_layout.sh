#!/bin/sh
# `cmake --install` into a temporary prefix, as a package or archive lays the program out:
# the program alone in bin/, its data in share/demo33/, the manual page, menu entry, icons and
# AppStream metadata where desktops look for them, all of them valid. The prefix is then moved
# (nothing in it may name where it was built or installed) and the program run from an unrelated
# folder: it finds its data, plays the same deterministic show as the build tree's program, and
# names every place it looked in when the data is gone.
# Usage: installed_layout.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/demo33-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

cmake --install "$build" --prefix "$tmp/prefix" > "$tmp/install.log"
mv "$tmp/prefix" "$tmp/moved"
p=$tmp/moved
for f in bin/demo33 share/demo33/data.dat share/demo33/piisli.s3m share/man/man6/demo33.6.gz \
    share/applications/demo33.desktop share/metainfo/org.demo33.demo33.metainfo.xml \
    share/icons/hicolor/48x48/apps/demo33.png share/icons/hicolor/256x256/apps/demo33.png \
    share/doc/demo33/copyright share/doc/demo33/changelog.gz; do
    [ -f "$p/$f" ] || fail "cmake --install did not write $f"
done
[ "$(ls "$p/bin")" = demo33 ] || fail "bin/ holds more than the program: $(ls "$p/bin" | tr '\n' ' ')"
cmp -s "$p/share/demo33/data.dat" "$build/bin/data.dat" || fail "share/demo33/data.dat differs from the build's"
for size in 48 256; do
    file "$p/share/icons/hicolor/${size}x$size/apps/demo33.png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "the ${size}x$size icon is not a $size x $size RGBA PNG"
done

desktop-file-validate "$p/share/applications/demo33.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$p/share/metainfo/org.demo33.demo33.metainfo.xml" > "$tmp/appstream.txt" 2>&1 ||
    { cat "$tmp/appstream.txt"; fail "appstreamcli validate"; }
grep -q '<release version="[0-9]' "$p/share/metainfo/org.demo33.demo33.metainfo.xml" || fail "metainfo has no release version"
# groff's own warnings, as lintian asks for them.
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$p/share/man/man6/demo33.6.gz" \
    > /dev/null 2> "$tmp/man.txt" || fail "man could not format demo33.6"
[ ! -s "$tmp/man.txt" ] || { cat "$tmp/man.txt"; fail "groff warns about demo33.6"; }
zcat "$p/share/man/man6/demo33.6.gz" | grep -q '^\.TH DEMO33 6 .*"demo33 [0-9]' || fail "demo33.6 has no version in .TH"

mkdir "$tmp/cwd"
cd "$tmp/cwd"
"$build/bin/demo33" nosound --headless --deterministic --trace "$tmp/built.txt" > "$tmp/built.out"
"$p/bin/demo33" nosound --headless --deterministic --trace installed.txt > "$tmp/installed.out" ||
    fail "the installed program failed (exit code $?)"
grep -v '^#' "$tmp/built.txt" > "$tmp/built.lines"
grep -v '^#' installed.txt > "$tmp/installed.lines" || true
cmp -s "$tmp/built.lines" "$tmp/installed.lines" || fail "the installed program's trace differs from the build tree's"
[ -s "$tmp/installed.lines" ] || fail "the installed program wrote no trace"
cmp -s "$tmp/built.out" "$tmp/installed.out" || fail "the installed program printed something else than the build tree's"

rm "$p/share/demo33/data.dat"
code=0
"$p/bin/demo33" nosound --headless --deterministic > /dev/null 2> "$tmp/missing.txt" || code=$?
expected="demo33: data.dat: picture archive not found (looked in ./data.dat, $p/bin/data.dat, $p/share/demo33/data.dat)"
[ $code -eq 2 ] || fail "with its data gone the installed program exited with $code, not 2"
[ "$(cat "$tmp/missing.txt")" = "$expected" ] || fail "with its data gone it said: $(cat "$tmp/missing.txt")"

[ $failed -eq 0 ] && echo "installed layout, menu files, manual page and the moved program's show: all as expected"
exit $failed
