#!/usr/bin/env bash
# The game under valgrind's memcheck on a display of its own: start-up with
# every image and sound in place, both pages turned, a drag that buds the
# plant, frames until the picture changes, then the end of the process.
# Passes when memcheck reports no error and no block definitely lost.
# Usage: game_memcheck.sh path/to/vizidev music.mp3 effect.mp3 valgrind [options...]
set -euo pipefail
game=$1
music=$2
effect=$3
shift 3
memcheck=("$@")

out=$(mktemp -d)
xvfb=
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$out"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    sed 's/^/  valgrind: /' "$out/memcheck.log" 2>/dev/null | tail -n 80
    exit 1
}

# Pages and backdrop in colours of their own, so that each page turn shows.
mkdir -p "$out/res/images" "$out/res/audio"
make_image() { convert -size 64x64 "xc:$2" -compress none "$out/res/images/$1.tga"; }
make_image titlescreen 'rgb(200,40,40)'
make_image instructions 'rgb(40,40,200)'
make_image background2 'rgb(40,160,60)'
make_image selector 'rgba(0,0,0,0.8)'
make_image vizidevStalk_green 'rgba(20,20,20,1)'
make_image circle_black 'rgba(0,0,0,1)'
cp "$music" "$out/res/audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3"
cp "$effect" "$out/res/audio/batsqueak01.mp3"

. "$(dirname "$0")/../../scripts/private-display.sh"
start_private_display || fail "Xvfb did not start"

# One llvmpipe thread: valgrind runs every thread on one core anyway.
cd "$out"
# Its garden, saved as the game ends, goes to a folder of its own.
XDG_DATA_HOME="$out/data" LP_NUM_THREADS=0 SDL_AUDIODRIVER=dummy "${memcheck[@]}" --log-file="$out/memcheck.log" "$game" \
    >"$out/stdout" 2>&1 &
pid=$!

# Waits up to two minutes for a condition; valgrind makes every frame slow.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 1200); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for $what"
        sleep 0.1
    done
    fail "no $what within two minutes"
}
window() { wid=$(xdotool search --name '^The Vizidev$' 2>/dev/null | head -n 1) && [ -n "$wid" ]; }
shot() { import -window "$wid" -depth 8 "rgb:$out/$1.rgb" 2>/dev/null; }
changed_from() { shot now && [ -s "$out/now.rgb" ] && ! cmp -s "$out/$1.rgb" "$out/now.rgb"; }
shown() { shot first && [ -s "$out/first.rgb" ] && grep -q . <(tr -d '\0' <"$out/first.rgb"); }

wait_for "window" window
wait_for "title page" shown
xdotool mousemove --window "$wid" 400 400 click 1
wait_for "instructions page" changed_from first
shot instructions
xdotool click 1
wait_for "playing screen" changed_from instructions
shot playing
xdotool mousemove --window "$wid" 400 700 mousedown 1 mousemove --window "$wid" 400 600 \
    mousemove --window "$wid" 420 500 mouseup 1
wait_for "a later frame" changed_from playing

kill -TERM "$pid"
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
pid=
# A forked child (D-Bus's autolaunch) writes a summary of its own; all count.
grep -q "ERROR SUMMARY:" "$out/memcheck.log" || fail "memcheck wrote no summary"
! grep -q "ERROR SUMMARY: [1-9]" "$out/memcheck.log" || fail "memcheck found errors"
grep -E "definitely lost|ERROR SUMMARY" "$out/memcheck.log" | sed 's/^==[0-9]*== *//'
