#!/usr/bin/env bash
# Builds everything and runs all tests; "--sanitize" builds and tests with address and
# undefined-behaviour sanitizers in build-asan instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
dir=build
args=()
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-asan
    args=(-DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKORVADINE_BENCH=OFF)
    # The sanitizers run the game many times slower: the save round trips cover its first months.
    export KORVADINE_ROUNDTRIP_DAYS=${KORVADINE_ROUNDTRIP_DAYS:-100}
fi
"$root/scripts/build.sh" "$dir" "${args[@]}"
cd "$root/$dir"
export ASAN_OPTIONS=detect_leaks=0
# The long runs go after the rest: beside them the real-program walks, which wait for the screen
# in real time, miss their clicks.
xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure -j "$(nproc)" -LE long
xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure -j "$(nproc)" -L long
