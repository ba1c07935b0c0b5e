#!/usr/bin/env bash
# The real program, stopped (SIGSTOP, as a debugger or a suspended laptop stops it) while
# another program copies a newer forecast file over the one it shows: the copy never waits
# on it, and once the program goes on it shows the new file. Then a damaged file renamed
# into place while it runs changes nothing but its message.
# Usage: stopped-program-test.sh QUORAX_FOLDER QRX_DEMO
set -euo pipefail
bin=$1 demo=$2
top=$(mktemp -d)
program_pid=
cleanup() {
    [[ -n $program_pid ]] && kill -CONT "$program_pid" 2>/dev/null && kill "$program_pid" 2>/dev/null
    rm -rf "$top"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A folder of its own, without a forecast file: the file lies in the user's data folder.
mkdir -p "$top/app" "$top/data/quorax"
cp "$bin/quorax" "$bin/qrx-reader" "$bin/QUORAX.hlp" "$top/app/"
file="$top/data/quorax/QRX.ntw"
"$demo" --output "$file" --rows 40 --days-old 1
"$demo" --output "$top/newer.ntw" --rows 40 --seed 2
printf 'not a forecast file at all' >"$top/damaged.ntw"

XDG_DATA_HOME="$top/data" QT_QPA_PLATFORM=offscreen "$top/app/quorax" 2>"$top/err" &
program_pid=$!

# Started and watching once it holds an inotify descriptor.
watching() { ls -l "/proc/$program_pid/fd" 2>/dev/null | grep -q 'anon_inode:inotify'; }
for _ in $(seq 300); do watching && break; sleep 0.1; done
watching || { fail "the program never watched its file: $(cat "$top/err")"; exit 1; }

kill -STOP "$program_pid"
start=$(date +%s%N)
timeout 20 cp "$top/newer.ntw" "$file" || fail "cp over the file of a stopped program did not end (status $?)"
echo "cp over the file of the stopped program took $(( ($(date +%s%N) - start) / 1000000 )) ms"
cmp -s "$top/newer.ntw" "$file" || fail "the copy did not arrive"
sleep 0.5
grep -q "QUORAX shows the forecast file" "$top/err" && fail "a stopped program switched"
kill -CONT "$program_pid"

shown() { grep -c "QUORAX shows the forecast file \"$file\"" "$top/err" || true; }
for _ in $(seq 300); do [[ $(shown) == 1 ]] && break; sleep 0.1; done
[[ $(shown) == 1 ]] || fail "after it went on, the program did not show the new file: $(cat "$top/err")"

cp "$top/damaged.ntw" "$file.part" && mv "$file.part" "$file"
refused() { grep -c "still shows the forecast of" "$top/err" || true; }
for _ in $(seq 300); do [[ $(refused) == 1 ]] && break; sleep 0.1; done
[[ $(refused) == 1 ]] || fail "a damaged file renamed into place brought no message: $(cat "$top/err")"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended on a damaged file"

((failures == 0)) && echo "stopped program: ok"
exit $((failures > 0))
