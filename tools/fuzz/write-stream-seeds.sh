#!/usr/bin/env bash
# Writes the stream fuzz target's seeds: what the real reading process answers the
# program's two requests (the start-up's and the whole read) on small forecast files.
#   tools/fuzz/write-stream-seeds.sh BUILD_DIR OUT_DIR
# BUILD_DIR is a normal build holding bin/qrx-reader and bin/qrx-fuzz-seeds.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:?usage: write-stream-seeds.sh BUILD_DIR OUT_DIR}"
out="${2:?usage: write-stream-seeds.sh BUILD_DIR OUT_DIR}"
mkdir -p "$out"
sources="$(mktemp -d)"
trap 'rm -rf "$sources"' EXIT
"$build/bin/qrx-fuzz-seeds" --stream-sources "$sources"
cp tools/fuzz/corpus/demo-rows1.ntw tools/fuzz/corpus/fixture-odd-dates-names.ntw \
   tools/fuzz/corpus/testV1997.mdb "$sources/"

# The reader refuses to write a file (its sandbox), so its stream goes through a pipe. The
# name matches the one the fuzz target and the regression test give the stream.
read_file() { # FILE OUT [reader options...]
    local file="$1" seed="$2"
    shift 2
    "$build/bin/qrx-reader" --name QRX.ntw "$@" <"$file" | cat >"$seed"
}
for file in "$sources"/*; do
    base="$(basename "${file%.*}")"
    read_file "$file" "$out/$base-whole.qrxs"
done
# The start-up's request on a few: the greatest date without the statistics' rows.
for base in few few-dates-as-text few-last-page-zeroed; do
    read_file "$sources/$base.ntw" "$out/$base-startup.qrxs" \
        --tables IDname,Version --describe-others --greatest stat.Date
done
