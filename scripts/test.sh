#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, and
# runs the tests headless on a private Xvfb display, whatever display the
# user has.
#
#   test.sh [ctest arguments...]         the quick tier: unit tests, drawing on
#                                        real pixels, the music and the game
#                                        played case by case (about a minute)
#   test.sh --full [ctest arguments...]  every check: the quick tier and the
#                                        full one (memcheck, the soak, the
#                                        packaging, the benchmarks run
#                                        briefly, and the web build played in
#                                        headless Chromium, which this form
#                                        installs and builds into build-web/
#                                        with scripts/web.sh), then everything again built
#                                        with clang's AddressSanitizer and
#                                        UndefinedBehaviorSanitizer, which also
#                                        fuzzes the image and garden readers for
#                                        a minute each
#
# The tiers are CTest labels (quick, full), so `ctest -L quick` in build/ runs
# what the first form runs. Arguments go to every ctest run (-R TgaImage).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
full=0
if [ "${1:-}" = --full ]; then
    full=1
    shift
fi

"$root/scripts/install-deps.sh"
web_build=()
if [ "$full" = 1 ]; then
    # The browser test plays the web build: install what it needs (Emscripten,
    # Chromium, the pinned npm packages) and build it into build-web/.
    "$root/scripts/web.sh" --build-only
    web_build=(-DVIZIDEV_WEB_BUILD_DIR="$root/build-web")
fi
"$root/scripts/build.sh" -DVIZIDEV_WERROR=ON "${web_build[@]}"
if [ "$full" = 1 ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-sanitize" -DVIZIDEV_WERROR=ON \
        -DVIZIDEV_SANITIZE=ON -DVIZIDEV_BUILD_FUZZ=ON -DVIZIDEV_BUILD_BENCH=OFF >/dev/null
    cmake --build "$root/build-sanitize" -j "$(nproc)"
fi

. "$root/scripts/private-display.sh"
xvfb=
log=$(mktemp)
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -f "$log"' EXIT
start_private_display

# Runs ctest in a build folder, then names its five slowest tests.
run_ctest() {
    local dir=$1
    shift
    (cd "$dir" && ctest --output-on-failure -j "$(nproc)" "$@") | tee "$log"
    echo
    echo "Slowest tests in ${dir#"$root"/}:"
    sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$log" |
        sort -rn | awk 'NR <= 5 { printf "  %8.2f s  %s\n", $1, $2 }'
}

# A test without a tier would run only under --full; name it instead.
untiered=$(cd "$root/build" && ctest -N -LE '^(quick|full)$' | sed -n 's/^ *Test *#[0-9]*: //p')
if [ -n "$untiered" ]; then
    echo "These tests have no tier label (quick or full); see vizidev_test_labels:" >&2
    echo "$untiered" | sed 's/^/  /' >&2
    exit 1
fi

if [ "$full" = 0 ]; then
    run_ctest "$root/build" -L quick "$@"
    exit 0
fi

run_ctest "$root/build" "$@"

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
run_ctest "$root/build-sanitize" "$@"
