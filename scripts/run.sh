#!/usr/bin/env bash
# Installs what is missing, builds the game's program alone (the tests and
# benchmarks are the test command's), and starts it from the folder that
# holds res/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --game
cd "$root"
exec ./build/vizidev "$@"
