#!/usr/bin/env bash
# Installs what is missing, builds, writes a demo forecast file next to the program
# and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
build/bin/qrx-demo --output build/bin/QRX.ntw
echo "Demo forecast file written to build/bin/QRX.ntw"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display found. To see QUORAX, run this command from a desktop session,"
    echo "or over 'ssh -X'. Starting it now under a virtual display (Xvfb) instead;"
    echo "press Ctrl+C to stop it."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/quorax
fi
exec build/bin/quorax
