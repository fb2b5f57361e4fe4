#!/bin/sh
# Installs the Debian 12 packages Parcelon needs to build, run and test.
# Only what is missing is installed; runs apt-get as root or through sudo.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config git clang-format
qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-webengine-dev qt6-translations-l10n
libgl-dev libsqlcipher-dev sqlcipher libgtest-dev googletest libcpp-httplib-dev
fonts-noto-cjk xvfb xauth x11-apps xdotool imagemagick ca-certificates"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: these packages are missing and neither root nor sudo is available:$missing" >&2
    exit 1
fi

echo "install-deps: installing$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
