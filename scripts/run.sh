#!/usr/bin/env bash
# Builds the program with the project's own data set and starts it in build/game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" build -DKORVADINE_TESTS=OFF -DKORVADINE_BENCH=OFF
cd "$root/build/game"
[ -f registry.ini ] || ./displaytest
exec ./korvadine3 "$@"
