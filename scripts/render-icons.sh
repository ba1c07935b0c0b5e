#!/usr/bin/env bash
# Renders the program's icon (app/desktop/quorax.svg) into the PNG sizes kept beside it in
# app/desktop/icons/. Run after changing the SVG; needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../app/desktop"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" quorax.svg --output "icons/${size}x${size}.png"
done
