#!/usr/bin/env bash
# Installs what is missing, builds the program, its reading process and the demo writer
# (nothing else: the tests are built by scripts/test.sh), writes a demo forecast file next
# to the program and starts it. Says what it does at each step.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build
jobs=$(nproc)
step() { printf '\n==> [%s/5] %s\n' "$1" "$2"; }

step 1 "Installing missing Debian packages"
scripts/install-deps.sh

step 2 "Configuring the build in $build_dir/"
# A first build compiles each library as a few large files (QRX_UNITY_BUILD), which
# takes about half the time, with Ninja; a build folder that exists keeps its settings.
first_build=()
[[ -f "$build_dir/CMakeCache.txt" ]] || first_build=(-G Ninja -DQRX_UNITY_BUILD=ON)
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${first_build[@]}" >/dev/null
echo "done"

step 3 "Building quorax, qrx-reader and qrx-demo ($jobs parallel jobs)"
# The progress lines (Ninja's made to look like Make's), shortened to the percentage and
# the source file; warnings and errors pass unchanged.
NINJA_STATUS='[%p] ' cmake --build "$build_dir" -j"$jobs" --target program |
    sed -u -E -e 's#^\[ *([0-9]+)%\] Building CXX object ([^ ]+)/CMakeFiles/[^/ ]+\.dir/(.+)\.o$#[\1%] compiling \2/\3#' \
        -e 's#^(\[[0-9]+%\] compiling [^ ]+)/Unity/unity_([0-9]+)_cxx\.cxx$#\1/*.cpp, batch \2#' \
        -e 's#^\[ *([0-9]+)%\] Linking CXX [a-z ]+ (.*/)?([^/]+)$#[\1%] linking \3#' \
        -e '/^\[ *[0-9]+%\] (Built target|Automatic MOC|Automatic RCC)/d'

step 4 "Writing the demo forecast file $build_dir/bin/QRX.ntw"
"$build_dir"/bin/qrx-demo --output "$build_dir"/bin/QRX.ntw
echo "done: 24 instruments, about three years of trading days ending today"

step 5 "Starting QUORAX ($build_dir/bin/quorax)"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display found. To see QUORAX, run this command from a desktop session,"
    echo "or over 'ssh -X'. Starting it now under a virtual display (Xvfb) instead;"
    echo "press Ctrl+C to stop it."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$build_dir"/bin/quorax
fi
exec "$build_dir"/bin/quorax
