#!/usr/bin/env bash
# Installs the build into a fresh folder whose name has a blank, checks the desktop files,
# then starts the installed program offscreen on a demo file in that folder: it must find
# the forecast file and the help file beside itself.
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
expected_exec="Exec=\"$prefix/quorax\""
grep -qxF "$expected_exec" "$desktop" || fail "launcher: want '$expected_exec', got '$(grep ^Exec= "$desktop")'"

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

((failures == 0)) && echo "installed folder: ok"
exit $((failures > 0))
