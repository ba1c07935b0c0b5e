#!/usr/bin/env bash
# Installs the build into a fresh folder whose name has a blank, checks the desktop files,
# then starts the installed program offscreen on a demo file in that folder: it must find
# the forecast file and the help file beside itself; then, as a user who is not root, on a
# file in the user's data folder and on one named on the command line.
# Usage: install-folder-test.sh CMAKE BUILD_FOLDER QRX_DEMO
set -euo pipefail
cmake=$1 build=$2 demo=$3
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
prefix="$top/QUORAX folder"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

id=example.quorax.Quorax
for file in quorax qrx-reader QUORAX.hlp FORECAST-FILE.txt \
            "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
            "share/mime/packages/$id.xml" \
            "share/icons/hicolor/scalable/apps/$id.svg" \
            "share/icons/hicolor/16x16/apps/$id.png" "share/icons/hicolor/256x256/apps/$id.png"; do
    [[ -f "$prefix/$file" ]] || fail "$file is not installed"
done
[[ -x "$prefix/quorax" && -x "$prefix/qrx-reader" ]] || fail "the programs are not executable"

desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null \
    || fail "appstreamcli rejects the metainfo file"
# The launcher starts this copy; the blank in the folder's name needs the quotes.
expected_exec="Exec=\"$prefix/quorax\" %f"
grep -qxF "$expected_exec" "$desktop" || fail "launcher: want '$expected_exec', got '$(grep ^Exec= "$desktop")'"
grep -qx "MimeType=application/x-quorax-forecast;" "$desktop" || fail "launcher: no MimeType line"
# The file type as a desktop's MIME database takes it: *.ntw names a forecast file.
mkdir -p "$top/mimeshare/mime"
cp -r "$prefix/share/mime/packages" "$top/mimeshare/mime/"
update-mime-database "$top/mimeshare/mime" 2>"$top/mime-err" || fail "update-mime-database: $(cat "$top/mime-err")"
grep -qF "application/x-quorax-forecast:*.ntw" "$top/mimeshare/mime/globs2" \
    || fail "the MIME database does not map *.ntw to the forecast file's type"

# The installed program on a demo file dated today: no notice, and both files found.
"$demo" --output "$prefix/QRX.ntw" --rows 30
set +e
out=$(QT_QPA_PLATFORM=offscreen QRX_STARTUP_CHECK=1 timeout 60 "$prefix/quorax" 2>"$top/err")
status=$?
set -e
[[ $status == 0 ]] || fail "the start-up check ended with status $status: $(cat "$top/err")"
want="forecast file: $prefix/QRX.ntw
help file: $prefix/QUORAX.hlp"
[[ "$out" == "$want" ]] || fail "start-up check printed '$out', want '$want'"
# (Qt's own remarks on the offscreen platform may precede them.)
! grep -E '^(notice|quorax): ' "$top/err" || fail "notices or errors at start-up"

# Without the forecast file the program shows its missing-file notice and ends.
rm "$prefix/QRX.ntw"
set +e
QT_QPA_PLATFORM=offscreen QRX_STARTUP_CHECK=1 timeout 60 "$prefix/quorax" >/dev/null 2>"$top/err"
status=$?
set -e
[[ $status == 2 ]] || fail "without QRX.ntw: status $status, want 2"
grep -qx "notice: Network" "$top/err" || fail "without QRX.ntw: no Network notice: $(cat "$top/err")"

# A user who is not root, with a home of its own: the file in the user's data folder
# ($XDG_DATA_HOME/quorax, else ~/.local/share/quorax) or named on the command line.
chmod 755 "$top"
source "$(dirname "${BASH_SOURCE[0]}")/as-other-user.sh"
home="$top/home"
mkdir -p "$home/.local/share/quorax" "$home/xdg/quorax" "$home/Downloads"
"$demo" --output "$home/.local/share/quorax/QRX.ntw" --rows 30
"$demo" --output "$home/xdg/quorax/qrx.ntw" --rows 30
"$demo" --output "$home/Downloads/QRX 0102.ntw" --rows 30
chmod -R a+rwX "$home"
check_as_user() { # WANT_FILE ENV... -- ARGS...
    local want=$1 environment=() out
    shift
    while [[ $1 != -- ]]; do environment+=("$1"); shift; done
    shift
    set +e
    out=$(cd "$home" && env -u XDG_DATA_HOME HOME="$home" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
          QRX_STARTUP_CHECK=1 "${environment[@]}" timeout 60 "${as_user[@]}" "$prefix/quorax" "$@" \
          2>"$top/err" | head -1)
    set -e
    [[ "$out" == "forecast file: $want" ]] || fail "as a user ($*): '$out', want '$want': $(cat "$top/err")"
}
check_as_user "$home/.local/share/quorax/QRX.ntw" --
check_as_user "$home/xdg/quorax/qrx.ntw" XDG_DATA_HOME="$home/xdg" --
check_as_user "$home/Downloads/QRX 0102.ntw" XDG_DATA_HOME="$home/xdg" -- "$home/Downloads/QRX 0102.ntw"
check_as_user "$home/Downloads/QRX 0102.ntw" -- "Downloads/QRX 0102.ntw"

((failures == 0)) && echo "installed folder: ok"
exit $((failures > 0))
