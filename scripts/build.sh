#!/usr/bin/env bash
# Configures and builds into ./build: the game, its tests and benchmarks, or
# with --game only the game's program. Extra arguments go to cmake (the test
# command turns warnings into errors with -DVIZIDEV_WERROR=ON). A player's
# first build has warnings off, so a newer compiler still gives a game; later
# builds keep what the folder was configured with, so switching between the
# run and test commands rebuilds nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=()
if [ "${1:-}" = --game ]; then
    target=(--target vizidev)
    shift
fi
cmake -S "$root" -B "$root/build" "$@" >/dev/null
cmake --build "$root/build" -j "$(nproc)" "${target[@]}"
