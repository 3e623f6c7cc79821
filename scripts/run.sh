#!/usr/bin/env bash
# Builds the program with the project's own data set and starts it in build/game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
# Only what the program needs: the tests and benchmarks are left to test.sh.
targets=(korvadine3 displaytest gamedata)
cmake --build "$root/build" --target help | grep -q '^rynblit:' && targets+=(rynblit)
cmake --build "$root/build" -j "$(nproc)" --target "${targets[@]}"
cd "$root/build/game"
[ -f registry.ini ] || ./displaytest
exec ./korvadine3 "$@"
