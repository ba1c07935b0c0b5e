#!/usr/bin/env bash
# Builds the Debian package into a fresh folder and checks what it installs where, and
# what it depends on.
# Usage: install-package-test.sh CPACK BUILD_FOLDER
set -euo pipefail
cpack=$1 build=$2
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$top" >"$top/cpack.log" 2>&1 \
    || { cat "$top/cpack.log" >&2; exit 1; }
packages=("$top"/*.deb)
[[ ${#packages[@]} == 1 && -f ${packages[0]} ]] || { echo "FAIL: want one .deb: ${packages[*]}" >&2; exit 1; }
package=${packages[0]}

id=example.quorax.Quorax
contents=$(dpkg-deb --contents "$package" | awk '{print $NF}')
for file in /opt/quorax/quorax /opt/quorax/qrx-reader /opt/quorax/QUORAX.hlp \
            /opt/quorax/FORECAST-FILE.txt "/usr/share/applications/$id.desktop" \
            "/usr/share/metainfo/$id.metainfo.xml" \
            "/usr/share/icons/hicolor/scalable/apps/$id.svg" \
            "/usr/share/icons/hicolor/48x48/apps/$id.png"; do
    grep -qxF ".$file" <<<"$contents" || fail "the package lacks $file"
done

! grep -q "^\./opt/quorax/share" <<<"$contents" || fail "the package holds a second launcher in /opt/quorax/share"

dpkg-deb --extract "$package" "$top/root"
desktop="$top/root/usr/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the package's launcher"
grep -qx "Exec=/opt/quorax/quorax" "$desktop" || fail "launcher: $(grep ^Exec= "$desktop")"

# Libraries found by dpkg-shlibdeps, Qt's platform plugins and the fonts.
depends=$(dpkg-deb --field "$package" Depends)
for dependency in libqt6widgets6 libmdb3 libsqlite3-0 qt6-qpa-plugins fonts-liberation2 \
                  fonts-dejavu-core; do
    grep -qE "(^|, )$dependency( |,|$)" <<<"$depends" || fail "Depends lacks $dependency: $depends"
done

((failures == 0)) && echo "Debian package: ok ($(basename "$package"))"
exit $((failures > 0))
