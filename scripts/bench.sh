#!/usr/bin/env bash
# Installs what is missing, builds, runs every benchmark on a private Xvfb
# display and prints the table: each figure next to its reference measured in
# the same run, and their ratio. The start-up row reads the files in ./res of
# the project's root. Extra arguments go to every benchmark program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The game and the benchmarks only, in the folder and with the options the
# other commands left there.
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target vizidev vizidev_frame_log memory_bench \
    plant_bench tga_bench frame_bench startup_bench garden_bench >/dev/null

out=$(mktemp -d)
. "$root/scripts/private-display.sh"
xvfb=
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$out"' EXIT
start_private_display

cd "$root"
bench="$root/build/bench"
# Repetitions interleaved at random, so that a burst of load on a shared
# machine falls on figures and references alike; the table takes medians.
repeated=(--benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
    --benchmark_min_time=0.3)
run() {
    local name=$1
    shift
    echo "Running $name..." >&2
    "$bench/$name" --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" \
        >"$out/$name.log" 2>&1 || { cat "$out/$name.log" >&2; exit 1; }
}
run memory_bench "$@"
run plant_bench "${repeated[@]}" "$@"
run tga_bench "${repeated[@]}" "$@"
run frame_bench "${repeated[@]}" "$@"
# Saves flush to the disk, whose time varies more: five repetitions.
run garden_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.5 "$@"
# A silent output that opens, so that the sounds are really decoded.
SDL_AUDIODRIVER=dummy run startup_bench --benchmark_repetitions=5 "$@"
echo "Running the 20-second left drag..." >&2
"$root/bench/left_drag.sh" "$root/build/vizidev" "$bench/libvizidev_frame_log.so" 20 \
    "$out/left_drag.log" >"$out/left_drag.txt"
python3 "$root/bench/table.py" "$out"
