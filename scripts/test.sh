#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test; then builds the tests
# and the programs they run once more with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-asan/ and runs every test there, failing on any report. Prints how long each
# step took: wall clock, and processor time (user, system) of all its processes.
set -euo pipefail
cd "$(dirname "$0")/.."
TIMEFORMAT='    %R s (processor: %U s user, %S s system)'
step() { printf '\n==> %s\n' "$1"; }

step "Packages"
time scripts/install-deps.sh --tests
step "Layers"
time bash scripts/check-layers.sh
step "npm packages of the tests (tests/js)"
time (cd tests/js && npm ci --no-audit --no-fund --loglevel=error)

# Both passes link with lld, in about a third of the time of the default linker, and keep
# line tables only (-g1): a failure's backtrace still names file and line. The test
# programs' own files are compiled at -O0 in both: what they test is built as it is
# everywhere else.
both_passes=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DQRX_TEST_CXX_FLAGS=-O0)

# build/ made fresh (as in CI) is a unity build: the names in the files of one library must
# stay distinct. That each file also compiles on its own, as its includes promise, is
# checked by the compiler's front end alone (a folder built file by file needs no check),
# while the tests run: they spend much of their time waiting on the programs and files
# they start, which leaves the processors to the check.
step "Pass 1: building everything in build/"
time scripts/build.sh build "${both_passes[@]}" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
step "Pass 1: the tests, and beside them the check that each file compiles on its own"
time {
    python3 scripts/check-self-contained.py build >build/self-contained.log 2>&1 &
    checking=$!
    tests_failed=0
    (cd build && ctest --output-on-failure -j"$(nproc)") || tests_failed=1
    check_failed=0
    wait "$checking" || check_failed=1
    cat build/self-contained.log
    ((!tests_failed && !check_failed))
}

# The sanitizer pass builds what ctest runs (the test-programs target), as a unity build,
# at -O1; the test programs' own files, which pass 1 compiled each from its own includes,
# with one precompiled header of Qt, GoogleTest and the standard library.
step "Pass 2: building the tests with AddressSanitizer and UBSan in build-asan/"
time scripts/build.sh build-asan -DQRX_SANITIZE=ON -DQRX_UNITY_BUILD=ON "${both_passes[@]}" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DQRX_TEST_PCH=ON \
    -- --target test-programs
suppressions="$PWD/scripts/lsan-suppressions.txt"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
step "Pass 2: the tests under the sanitizers"
time (cd build-asan && ctest --output-on-failure -j"$(nproc)")
