#!/usr/bin/env bash
# Configures and builds into the folder given (default build), passing further arguments to CMake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
# Builds in other folders of the same tree share the compiler cache.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake --build "$root/$dir" -j "${JOBS:-$(nproc)}"
