# Shell functions the set-up scripts share (sourced, not run): installing the Debian packages that
# are missing, and making Debian's source packages known to apt.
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

# add_source_packages: a deb-src entry beside the system's own, so that apt-get source works.
add_source_packages() {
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
}
