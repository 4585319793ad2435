#!/usr/bin/env bash
# Plays the game as a player who keeps the left button down while moving: two
# clicks through the pages, then a left drag over the middle of the window for
# the given time, driven by xdotool on an Xvfb display of its own. The game
# runs from the current folder, so it shows whatever ./res holds (untextured
# quads where the images are missing). bench/frame_log_preload.cpp logs every
# frame; prints how long the frames took as the plant grew. With "whole" at
# the end the view is first zoomed out over the whole world, so that no stem
# is ever out of view and the sprites a frame draws are all the plant's.
# Usage: left_drag.sh path/to/vizidev path/to/libvizidev_frame_log.so seconds log [whole]
set -u
game=$(realpath "$1")
preload=$(realpath "$2")
seconds=$3
log=$(realpath -m "$4")
view=${5:-}

scratch=$(mktemp -d)
xvfb=
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

. "$(dirname "$0")/../scripts/private-display.sh"
start_private_display

# The garden it grows is kept in the scratch folder, not the player's.
XDG_DATA_HOME="$scratch/data" SDL_AUDIODRIVER=dummy VIZIDEV_FRAME_LOG="$log" LD_PRELOAD="$preload" "$game" \
    >"$scratch/stdout" 2>&1 &
pid=$!
wid=
for _ in $(seq 100); do
    wid=$(xdotool search --name '^The Vizidev$' 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "$wid" ] || { echo "no game window" >&2; exit 1; }
# The pages, then play; the plant's root stands at window (400, 650).
xdotool mousemove --window "$wid" 400 400 click 1
sleep 0.3
xdotool click 1
sleep 0.3
if [ "$view" = whole ]; then
    for _ in $(seq 12); do
        xdotool key --window "$wid" w 2>/dev/null
        sleep 0.05
    done
fi

# One move every 20 ms along a slow figure over the middle of the window,
# clear of the bands along its edges that scroll the view.
moves=$(awk -v count=$((seconds * 60)) -v wid="$wid" 'BEGIN {
    for (t = 0; t < count; ++t) {
        printf "mousemove --window %s %d %d sleep 0.02 ", wid, 400 + 200 * sin(t * 0.026), 420 + 180 * sin(t * 0.014)
    }
}')
xdotool mousemove --window "$wid" 400 420 mousedown 1
# shellcheck disable=SC2086 # one word per argument
timeout "$seconds" xdotool $moves
xdotool mouseup 1
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
pid=

missing=$(cd "$scratch" && grep -o 'cannot read' stdout | wc -l)
# Frames of the last five seconds, and frame times by sprites per frame.
awk -v missing="$missing" '
    { t[NR] = $1; dt[NR] = $2; n[NR] = $3; cpu[NR] = $4 }
    END {
        last = t[NR]
        for (i = 1; i <= NR; ++i) {
            if (t[i] >= last - 5000) { frames++; sum += dt[i]; sprites += n[i]; cpusum += cpu[i] }
            bucket = int(n[i] / 10000)
            if (n[i] > 0) { count[bucket]++; total[bucket] += dt[i]; cputotal[bucket] += cpu[i] }
        }
        printf "left drag: %d frames; last 5 s: %d frames, %.1f ms a frame (CPU %.1f ms), %.0f sprites a frame (%d images missing)\n",
            NR, frames, sum / frames, cpusum / frames, sprites / frames, missing
        for (b = 0; b <= 50; ++b) {
            if (count[b] > 0) {
                printf "  %6d to %6d sprites: %4d frames, %7.1f ms a frame (CPU %.1f ms)\n", b * 10000, b * 10000 + 9999, count[b], total[b] / count[b], cputotal[b] / count[b]
            }
        }
    }' "$log"
