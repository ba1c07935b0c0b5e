#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds the whole project
# and its tests once more with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs every test there, failing on any report.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
bash scripts/check-layers.sh
(cd tests/js && npm ci --no-audit --no-fund --loglevel=error)
scripts/build.sh build
(cd build && ctest --output-on-failure -j"$(nproc)")

# File by file here, while build/ made fresh (as in CI) is a unity build: together the
# two passes show that every file compiles on its own and that the names in the files of
# one library stay distinct.
scripts/build.sh build-asan -DQRX_SANITIZE=ON -DQRX_UNITY_BUILD=OFF
suppressions="$PWD/scripts/lsan-suppressions.txt"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
(cd build-asan && ctest --output-on-failure -j"$(nproc)")
