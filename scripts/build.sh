#!/usr/bin/env bash
# Configures and builds the game, its tests and benchmarks into ./build.
# Warnings do not stop a player's build, so a newer compiler still gives a
# game; extra arguments go to cmake (the test command turns warnings into
# errors with -DVIZIDEV_WERROR=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -DVIZIDEV_WERROR=OFF "$@" >/dev/null
cmake --build "$root/build" -j "$(nproc)"
