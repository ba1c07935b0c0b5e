#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as the first argument); further
# arguments go to CMake. A folder that doesn't exist yet is configured as a unity build
# (QRX_UNITY_BUILD: each library compiled as a few large files), as scripts/run.sh does;
# a folder that exists keeps its setting.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
shift || true
first_build=()
[[ -f "$build_dir/CMakeCache.txt" ]] || first_build=(-DQRX_UNITY_BUILD=ON)
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${first_build[@]}" "$@" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
