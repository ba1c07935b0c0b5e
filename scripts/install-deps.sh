#!/usr/bin/env bash
# Installs, as root on Debian 12, whatever the build, the program and the tests need.
# Usage: scripts/install-deps.sh [--tests]
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev
          mdbtools mdbtools-dev libsqlite3-dev libqcustomplot-dev
          xvfb xauth fonts-dejavu-core fonts-liberation2)
if [[ "${1:-}" == "--tests" ]]; then
    # desktop-file-utils, appstream and dpkg-dev check the installed folder and the
    # Debian package (desktop-file-validate, appstreamcli, dpkg-shlibdeps).
    packages+=(libgtest-dev clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev)
    command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" \
        || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
    echo "All needed packages are installed."
fi
