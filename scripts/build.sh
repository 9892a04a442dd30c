#!/bin/sh
# Builds kelvanor: scripts/build.sh [build-dir [extra cmake options...]]
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build}
[ $# -gt 0 ] && shift
cmake -S . -B "$dir" -DKEL_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
