#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless on a private
# Xvfb display, whatever display the user has: first as the game is built
# (warnings as errors), with valgrind's memcheck over the unit tests and a
# short game; then everything again built with clang's AddressSanitizer and
# UndefinedBehaviorSanitizer, which also fuzzes the image reader for a minute.
# Arguments go to both ctest runs (for example -R TgaImage).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DVIZIDEV_WERROR=ON
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-sanitize" -DVIZIDEV_WERROR=ON \
    -DVIZIDEV_SANITIZE=ON -DVIZIDEV_BUILD_FUZZ=ON -DVIZIDEV_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-sanitize" -j "$(nproc)"

. "$root/scripts/private-display.sh"
xvfb=
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null' EXIT
start_private_display

cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"

# The first report ends the process, so the test that met it fails. Leaks
# are checked at exit; system libraries' own are listed in lsan.supp. Mesa's
# software driver is loaded from the start so that it is not unloaded before
# the leak check, which would leave its blocks without a name to suppress.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$root/tests/memory/lsan.supp:print_suppressions=0"
driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
if [ -n "$driver" ]; then
    export LD_PRELOAD="$driver"
fi
cd "$root/build-sanitize"
ctest --output-on-failure -j "$(nproc)" "$@"
