#!/bin/sh
# The release, in one command: builds everything in Release (in build-release/, with Debian's
# hardening flags), runs the whole suite there, and writes dist/ afresh:
#   demo33_<version>_<arch>.deb          the Debian package (cpack -G DEB), checked with lintian
#   demo33-<version>-linux-<arch>.tar.gz  the same files as a plain archive (cpack -G TGZ)
#   demo33-<version>-web.zip             the web bundle, after the browser tests ran against it
#   demo33-<version>-win64.zip           the Windows archive (scripts/release-windows.sh)
#   SHA256SUMS
# Each stage prints its time. Every time stamp comes from SOURCE_DATE_EPOCH, the time of the last
# commit, so two runs on the same commit give the same bytes. Installs what it needs
# (scripts/setup-debian.sh --package, scripts/setup-web.sh, and through release-windows.sh
# scripts/setup-windows.sh).
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C.UTF-8
version=$(sed -n 's/^project(demo33 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
started=$(date +%s)
stage() { echo "== release: $1 ($(( $(date +%s) - started )) s)"; }

sh scripts/setup-debian.sh --package
sh scripts/setup-web.sh
stage "set up"

# Debian's build flags (hardening, no build paths in the binary), as a package built by the
# distribution gets them; given to this build alone (the web build has flags of its own). Their
# -O2 stands, as in Debian's own packages: GCC 12 at CMake's -O3 warns falsely (-Wrestrict)
# inside std::string.
flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
launcher=""
if command -v ccache >/dev/null; then
    launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086 # $launcher is empty or two arguments
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDEMO33_WERROR=ON -DDEMO33_BENCH=OFF $launcher \
    -DCMAKE_C_FLAGS="$(flag CPPFLAGS) $(flag CFLAGS)" -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" -DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG
cmake --build build-release -j 2
stage "built in Release"
ctest --test-dir build-release --output-on-failure -j 2
stage "suite passed"

rm -rf dist build-release/cpack
mkdir dist
(cd build-release && cpack -G "DEB;TGZ" -B "$root/build-release/cpack")
cp build-release/cpack/demo33_"$version"_*.deb build-release/cpack/demo33-"$version"-linux-*.tar.gz dist/
lintian --fail-on error dist/demo33_"$version"_*.deb
stage "Debian package and archive written"

# The web version (its build is Release already) and its bundle, tested unpacked.
sh scripts/test-web.sh --bundle
cp build-web/demo33-"$version"-web.zip dist/
stage "web bundle written"

sh scripts/release-windows.sh dist
stage "Windows archive written"

(cd dist && find . -maxdepth 1 -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum > SHA256SUMS)
stage "done"
ls -l dist
cat dist/SHA256SUMS
