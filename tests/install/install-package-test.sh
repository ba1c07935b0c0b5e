#!/usr/bin/env bash
# Builds the Debian package into a fresh folder and checks what it installs where, and
# what it depends on; then starts its program, unpacked, as a user who is not root, on a
# forecast file in the user's data folder and on one named on the command line.
# Usage: install-package-test.sh CPACK BUILD_FOLDER QRX_DEMO
set -euo pipefail
cpack=$1 build=$2 demo=$3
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
            "/usr/share/icons/hicolor/48x48/apps/$id.png" "/usr/share/mime/packages/$id.xml"; do
    grep -qxF ".$file" <<<"$contents" || fail "the package lacks $file"
done

! grep -q "^\./opt/quorax/share" <<<"$contents" || fail "the package holds a second launcher in /opt/quorax/share"

dpkg-deb --extract "$package" "$top/root"
desktop="$top/root/usr/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the package's launcher"
grep -qx "Exec=/opt/quorax/quorax %f" "$desktop" || fail "launcher: $(grep ^Exec= "$desktop")"
grep -qx "MimeType=application/x-quorax-forecast;" "$desktop" || fail "launcher: no MimeType line"
xmllint --noout "$top/root/usr/share/mime/packages/$id.xml" || fail "the file type is not sound XML"

# The package's program as a user who is not root: no file in /opt/quorax, the day's file
# in the user's data folder, or one named on the command line.
chmod 755 "$top"
source "$(dirname "${BASH_SOURCE[0]}")/as-other-user.sh"
home="$top/home"
mkdir -p "$home/.local/share/quorax" "$home/Downloads"
"$demo" --output "$home/.local/share/quorax/QRX.ntw" --rows 30
"$demo" --output "$home/Downloads/QRX.ntw" --rows 30 --seed 2
chmod -R a+rwX "$home"
for args in "" "$home/Downloads/QRX.ntw"; do
    want=${args:-$home/.local/share/quorax/QRX.ntw}
    set +e
    out=$(env -u XDG_DATA_HOME HOME="$home" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
          QRX_STARTUP_CHECK=1 timeout 60 "${as_user[@]}" "$top/root/opt/quorax/quorax" $args \
          2>"$top/err" | head -1)
    set -e
    [[ "$out" == "forecast file: $want" ]] || fail "as a user: '$out', want '$want': $(cat "$top/err")"
done

# Libraries found by dpkg-shlibdeps, Qt's platform plugins and the fonts.
depends=$(dpkg-deb --field "$package" Depends)
for dependency in libqt6widgets6 libmdb3 libsqlite3-0 qt6-qpa-plugins fonts-liberation2 \
                  fonts-dejavu-core; do
    grep -qE "(^|, )$dependency( |,|$)" <<<"$depends" || fail "Depends lacks $dependency: $depends"
done

((failures == 0)) && echo "Debian package: ok ($(basename "$package"))"
exit $((failures > 0))
