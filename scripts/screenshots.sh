#!/usr/bin/env bash
# Plays the built game for a moment on a private X display and keeps three
# screenshots for the README: the title page, the instructions page and the
# playing screen with a grown plant; then the game's own photo of it (p). The plant grows differently every run.
# Usage: scripts/screenshots.sh [folder]   (default: docs/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest=$(realpath -m "${1:-$root/docs}")
game=$root/build/vizidev
[ -x "$game" ] || { echo "build the game first: scripts/build.sh" >&2; exit 1; }
mkdir -p "$dest"

work=$(mktemp -d)
pid= xvfb=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

. "$root/scripts/private-display.sh"
start_private_display

cd "$root"
# Its garden and its photo go to the scratch folder, not the player's.
mkdir -p "$work/config"
echo "XDG_PICTURES_DIR=\"$work/pictures\"" >"$work/config/user-dirs.dirs"
XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy "$game" \
    >"$work/stdout" 2>&1 &
pid=$!
wid=
for _ in $(seq 200); do
    wid=$(xdotool search --name '^The Vizidev$' 2>/dev/null | head -n 1) && [ -n "$wid" ] && break
    sleep 0.05
done
[ -n "$wid" ] || { echo "the game's window did not appear" >&2; exit 1; }
# Start-up has loaded everything once it printed its sound lines.
for _ in $(seq 200); do
    grep -q 'done\.' "$work/stdout" && break
    sleep 0.05
done
sleep 0.5

shot() { import -window "$wid" -depth 8 "$dest/$1.png"; }
shot title
xdotool mousemove --window "$wid" 400 400 click 1
sleep 0.5
shot instructions
xdotool click 1
sleep 0.5

# A few clicks up the stem and a short drag with the left button held, then
# the pointer comes to rest by the plant, where the ring marks a stem.
for y in 630 600 570; do
    xdotool mousemove --window "$wid" 400 "$y" click 1
    sleep 0.7
done
xdotool mousemove --window "$wid" 400 560 mousedown 1
for step in $(seq 12); do
    xdotool mousemove --window "$wid" $((360 + step * 7)) $((560 - step * 12))
    sleep 0.06
done
xdotool mouseup 1
sleep 3
xdotool mousemove --window "$wid" 470 380
sleep 0.1
xdotool mousemove --window "$wid" 472 380
sleep 0.4
shot playing
xdotool key --window "$wid" p
for _ in $(seq 200); do
    grep -q 'Saved a photo to' "$work/stdout" && break
    sleep 0.05
done
photo=$(sed -n 's/^Saved a photo to //p' "$work/stdout" | head -n 1)
[ -f "$photo" ] || { echo "the game saved no photo: $(tail -n 3 "$work/stdout")" >&2; exit 1; }
cp "$photo" "$dest/photo.png"
echo "screenshots in $dest: title.png instructions.png playing.png, and the game's photo.png"
