#!/usr/bin/env bash
# Installs, as root on Debian 12, whatever the build, the program and the tests need.
# Usage: scripts/install-deps.sh [--tests]
set -euo pipefail

# libgtest-dev: configuring the project looks for GoogleTest, even to build the program
# alone. A build folder made by the scripts is built by Ninja (ninja-build), which lets a
# library's files compile while the libraries below it still do.
packages=(cmake ninja-build g++ make pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev
          mdbtools mdbtools-dev libfontconfig-dev libseccomp-dev libsqlite3-dev libqcustomplot-dev libgtest-dev
          xvfb xauth fonts-dejavu-core fonts-liberation2)
if [[ "${1:-}" == "--tests" ]]; then
    # desktop-file-utils, appstream, shared-mime-info, libxml2-utils and dpkg-dev check the
    # installed folder and the Debian package (desktop-file-validate, appstreamcli,
    # update-mime-database, xmllint, dpkg-shlibdeps); python3 runs
    # scripts/check-self-contained.py; lld links the test command's builds; dbus-daemon is
    # the session bus of the desktop notification's test.
    packages+=(clang libclang-rt-14-dev lld desktop-file-utils appstream shared-mime-info
               libxml2-utils dpkg-dev python3 dbus-daemon)
    command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" \
        || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Missing: ${missing[*]}"
    echo "Updating the package lists..."
    apt-get update -qq
    # Recommended packages are left out: on a fresh system they more than double what is
    # downloaded and set up (a second Qt, systemd), and nothing here needs them. apt's
    # own lines go to a log, shown if it fails.
    count=$(apt-get install -s --no-install-recommends "${missing[@]}" | grep -c '^Inst ' || true)
    echo "Downloading and setting up $count packages (a few minutes on a fresh system)..."
    log=$(mktemp /tmp/quorax-apt.XXXXXX.log)
    if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
            "${missing[@]}" >"$log" 2>&1; then
        tail -n 30 "$log"
        echo "Installing the packages failed; apt's whole output is in $log" >&2
        exit 1
    fi
    rm -f "$log"
    echo "Installed $count packages."
else
    echo "All needed packages are installed."
fi
