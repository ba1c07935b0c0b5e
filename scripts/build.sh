#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as the first argument); further
# arguments go to CMake, and those after "--" to the build (e.g. -- --target program). A
# folder that doesn't exist yet is configured for Ninja as a unity build (QRX_UNITY_BUILD:
# each library compiled as a few large files), as scripts/run.sh does; a folder that
# exists keeps its settings.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
shift || true
configure=()
while (($#)) && [[ $1 != -- ]]; do
    configure+=("$1")
    shift
done
shift || true
first_build=()
[[ -f "$build_dir/CMakeCache.txt" ]] || first_build=(-G Ninja -DQRX_UNITY_BUILD=ON)
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${first_build[@]}" "${configure[@]}" >/dev/null
cmake --build "$build_dir" -j"$(nproc)" "$@"
