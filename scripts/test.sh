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
# The real-program walks wait for the screen in real time: on a machine busy with other tests they
# miss their clicks, so they run in a pass of their own, a few at a time, before the long runs;
# a walk that failed beside the others is tried once more.
x11_jobs=$(( $(nproc) / 4 ))
[ "$x11_jobs" -ge 1 ] || x11_jobs=1
xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure -j "$(nproc)" -LE 'long|x11'
xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure -j "$x11_jobs" -L x11 --repeat until-pass:2
# The long runs are built in the plain build only.
[ "$dir" = build-asan ] && exit 0
xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure -j "$(nproc)" -L long
