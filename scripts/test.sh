#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
(cd tests/js && npm ci --no-audit --no-fund --loglevel=error)
scripts/build.sh build
(cd build && ctest --output-on-failure -j"$(nproc)")
