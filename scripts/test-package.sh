#!/bin/sh
# The Debian package as a person gets it: installs demo33_<version>_<arch>.deb with apt-get, runs
# the installed program from an empty temporary folder (the timedemo, and through the menu
# entry's command the deterministic show, whose trace must be the build tree's), reads its manual
# page with man, validates the menu entry and the AppStream metadata, runs lintian, then removes
# the package and checks that nothing of it is left. The plain archive beside the package
# (demo33-<version>-linux-<arch>.tar.gz, when there is one) is unpacked as a person would: README
# and LICENSE at its top beside bin/ and share/, and bin/demo33 playing the same deterministic
# show from another folder. Needs root (apt-get) and the packages of
# scripts/setup-debian.sh --package.
# Usage: scripts/test-package.sh PACKAGE.deb [BUILD_DIR]   (BUILD_DIR: default build, whose
# bin/demo33 gives the reference trace)
set -eu
deb=$(realpath "$1")
build=$(realpath "${2:-build}")
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/demo33-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

echo "-- lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

echo "-- apt-get install $deb"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "$deb" > "$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log"; echo "FAILED: apt-get install"; exit 1; }
dpkg-query -L demo33 | sort > "$tmp/files"

mkdir "$tmp/cwd"
cd "$tmp/cwd"
program=$(command -v demo33) || fail "demo33 is not on the PATH after the install"
[ "$program" = /usr/bin/demo33 ] || fail "demo33 is $program, not /usr/bin/demo33"

echo "-- demo33 --timedemo"
demo33 --timedemo > "$tmp/timedemo.txt" 2>&1 || fail "demo33 --timedemo exited with $?"
tail -n 4 "$tmp/timedemo.txt"

echo "-- the menu entry's command, deterministic, against $build/bin/demo33"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/demo33.desktop)
[ -n "$exec_line" ] || fail "the menu entry has no Exec line"
# shellcheck disable=SC2086 # the Exec line is a command with its arguments
$exec_line nosound --headless --deterministic --trace t.txt > "$tmp/installed.out" || fail "$exec_line exited with $?"
(cd "$tmp" && "$build/bin/demo33" nosound --headless --deterministic --trace "$tmp/built.txt" > "$tmp/built.out")
grep -v '^#' t.txt > "$tmp/installed.lines" || true
grep -v '^#' "$tmp/built.txt" > "$tmp/built.lines"
if [ -s "$tmp/installed.lines" ] && cmp -s "$tmp/installed.lines" "$tmp/built.lines"; then
    echo "same trace as the build tree's: $(wc -l < "$tmp/installed.lines") refreshes"
else
    fail "the installed program's trace differs from the build tree's"
fi
cmp -s "$tmp/installed.out" "$tmp/built.out" || fail "the installed program printed something else"
[ -z "$(ls -A | grep -vx t.txt)" ] || fail "the program left files in the current folder: $(ls -A)"

echo "-- man demo33"
MANPAGER=cat MANWIDTH=80 man demo33 > "$tmp/man.txt" 2> "$tmp/man.err" || fail "man demo33 failed: $(cat "$tmp/man.err")"
grep -q -- '--timedemo' "$tmp/man.txt" || fail "man demo33 does not show the options"
head -n 1 "$tmp/man.txt"

echo "-- desktop-file-validate, appstreamcli validate --no-net"
desktop-file-validate /usr/share/applications/demo33.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/org.demo33.demo33.metainfo.xml || fail "appstreamcli validate"

echo "-- apt-get remove demo33"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get remove -y -q demo33 > "$tmp/remove.log" 2>&1 ||
    { cat "$tmp/remove.log"; fail "apt-get remove"; }
status=$(dpkg-query -W -f='${db:Status-Abbrev}' demo33 2>/dev/null || true)
case "$status" in "" | "un "*) ;; *) fail "after apt-get remove, dpkg still lists demo33 as '$status'" ;; esac
left=""
while read -r path; do
    # Folders shared with other packages (/usr/share/man/man6, the icon theme) may stay.
    if [ -f "$path" ] || [ -L "$path" ]; then left="$left $path"; fi
done < "$tmp/files"
for dir in /usr/share/demo33 /usr/share/doc/demo33; do [ ! -e "$dir" ] || left="$left $dir"; done
[ -z "$left" ] || fail "apt-get remove left behind:$left"

for tgz in "$(dirname "$deb")"/demo33-*-linux-*.tar.gz; do
    [ -f "$tgz" ] || continue
    echo "-- the plain archive $(basename "$tgz")"
    mkdir "$tmp/unpacked"
    tar -xzf "$tgz" -C "$tmp/unpacked"
    top=$tmp/unpacked/$(basename "$tgz" .tar.gz)
    [ "$(ls "$tmp/unpacked")" = "$(basename "$top")" ] || fail "the archive does not hold one folder named as itself"
    listed=$(LC_ALL=C ls "$top" | tr '\n' ' ')
    [ "$listed" = "LICENSE README bin share " ] || fail "the archive's top folder holds $listed, not LICENSE README bin share"
    cmp -s "$top/LICENSE" "$root/LICENSE" || fail "the archive's LICENSE is not the project's"
    grep -q 'bin/demo33' "$top/README" || fail "the archive's README does not say how to run bin/demo33"
    ! grep -q '@' "$top/README" || fail "the archive's README has an unconfigured @VARIABLE@"
    mkdir "$tmp/elsewhere"
    (cd "$tmp/elsewhere" && "$top/bin/demo33" nosound --headless --deterministic --trace "$tmp/archive.txt" \
        > "$tmp/archive.out") || fail "the archive's bin/demo33 exited with $?"
    grep -v '^#' "$tmp/archive.txt" > "$tmp/archive.lines" || true
    cmp -s "$tmp/archive.lines" "$tmp/built.lines" || fail "the archive's program gives another trace"
    [ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the archive's program left files in the current folder"
done

[ $failed -eq 0 ] && echo "package: installed, played, documented, validated and removed without a trace"
exit $failed
