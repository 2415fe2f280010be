# Shell functions the set-up scripts share (sourced, not run): installing the Debian packages that
# are missing, making Debian's source packages known to apt, and fetching one.
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

# install_missing PACKAGE...: installs those not installed yet, and nothing else.
install_missing() {
    missing=""
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $p"
        fi
    done
    if [ -n "$missing" ]; then
        echo "Installing:$missing"
        $SUDO apt-get update -q
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
    fi
}

# add_source_packages: deb-src entries beside the system's own, so that apt-get source works: the
# same archives and suites as the binary packages, the security archive among them (the patched
# versions of the libraries the Windows build compiles are there). Made again when an older
# version of this file left the security archive out.
add_source_packages() {
    sources=/etc/apt/sources.list.d/demo33-src.sources
    if [ -f $sources ] && grep -q -- '-security' $sources; then return 0; fi
    echo "Adding Debian's source packages to apt ($sources)"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources
    else
        codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
        printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' \
            "Suites: $codename $codename-updates" 'Components: main' \
            'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' '' \
            'Types: deb-src' 'URIs: http://deb.debian.org/debian-security' \
            "Suites: $codename-security" 'Components: main' \
            'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
    fi | $SUDO tee $sources >/dev/null
    if ! grep -q -- '-security' $sources; then
        echo "apt: warning: $sources names no security suite: the libraries built from source" \
            "may lack their latest fixes" >&2
    fi
    $SUDO apt-get update -q
}

# source_version DIR: the Debian version of the unpacked source package in DIR, from the first
# line of its debian/changelog (e.g. 1.6.39-2+deb12u6).
source_version() { sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$1/debian/changelog"; }

# newest_source_version PACKAGE: the newest version of the source package that apt lists.
newest_source_version() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1; }

# fetch_source DIR PACKAGE FOLDER: unpacks the source package PACKAGE into DIR (apt-get source
# makes DIR/FOLDER-<upstream version>/) unless a DIR/FOLDER*/ is there already. The newest version
# apt lists comes first: an update archive (the security archive above all) may list a version
# whose files it does not serve as source, and then the next newest that can be fetched is taken,
# with a warning naming the newer versions that could not be.
fetch_source() {
    fetch_dir=$1 fetch_package=$2 fetch_folder=$3
    fetch_present=$(ls -d "$fetch_dir/$fetch_folder"*/ 2>/dev/null | tail -n 1)
    if [ -n "$fetch_present" ]; then return 0; fi
    echo "Fetching the source package of $fetch_package into $fetch_dir/"
    mkdir -p "$fetch_dir"
    fetch_skipped=""
    for fetch_version in $(apt-cache showsrc "$fetch_package" | sed -n 's/^Version: //p' | sort -r -u -V); do
        if (cd "$fetch_dir" && apt-get source -q "$fetch_package=$fetch_version" >"$fetch_package.fetch.log" 2>&1)
        then
            rm -f "$fetch_dir/$fetch_package.fetch.log"
            if [ -n "$fetch_skipped" ]; then
                echo "WARNING: the source of $fetch_package$fetch_skipped could not be fetched (the archive" \
                    "lists it but does not serve its files); using $fetch_version, without the newer" \
                    "version's fixes" >&2
            fi
            echo "$fetch_package: source $fetch_version"
            return 0
        fi
        fetch_skipped="$fetch_skipped $fetch_version"
    done
    echo "apt: no source package of $fetch_package could be fetched; the last try said:" >&2
    tail -n 5 "$fetch_dir/$fetch_package.fetch.log" >&2 || true
    return 1
}
