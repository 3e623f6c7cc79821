#!/usr/bin/env bash
# Builds the program with the project's own data set and starts it in build/game: the build
# whose display mode 1 fits the desktop best, or the one KORVADINE_VARIANT names.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target displaytest
cd "$root/build/game"
# The desktop may differ from the last start's: the modes are tested again every time.
./displaytest
variant=${KORVADINE_VARIANT:-$(./displaytest --best-variant)}
# Only what the program needs: the tests and benchmarks are left to test.sh.
targets=("$variant" gamedata)
cmake --build "$root/build" --target help | grep -q '^rynblit:' && targets+=(rynblit)
cmake --build "$root/build" -j "$(nproc)" --target "${targets[@]}"
exec "./$variant" "$@"
