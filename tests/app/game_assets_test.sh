#!/usr/bin/env bash
# Starts the game from the project's root as a player would, with its own
# images and music: every image loads with its size, and the music sounds
# from start-up (captured through SDL's disk audio driver).
# Usage: game_assets_test.sh path/to/vizidev
set -u
game=$(realpath "$1")
. "$(dirname "$0")/../support/game_session.sh"

start_display
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw"
start_game "$game"
for _ in $(seq 200); do
    grep -q 'done\.' "$out/stdout" 2>/dev/null && break
    alive "during start-up"
    sleep 0.05
done
grep -q 'done\.' "$out/stdout" || fail "no \"done.\" within 10 s"

# Each image's line ends in its size, in the order start-up loads them.
expected=""
for name in background2 titlescreen instructions selector vizidevStalk_green circle_black; do
    size=$(identify -format '%wx%h' "res/images/$name.tga" 2>/dev/null) || fail "res/images/$name.tga is missing"
    expected+="Loading texture ./res/images/$name.tga...$size:4"$'\n'
done
got=$(grep -o 'Loading texture [^ ]*\.\.\.[^ ]*' "$out/stdout" | sed 's/Loading sounds.*//')
[ "$got"$'\n' = "$expected" ] || fail "texture lines:
$got
expected:
$expected"
grep -q 'cannot read\.' "$out/stdout" && fail "an image could not be read"

# A second of output, then its loudest sample: the music plays.
for _ in $(seq 200); do
    [ "$(stat -c %s "$out/audio.raw" 2>/dev/null || echo 0)" -ge $((44100 * 4 * 2)) ] && break
    alive "while the music should play"
    sleep 0.05
done
peak=$(head -c $((44100 * 4 * 2)) "$out/audio.raw" | od -An -t d2 -v -w2 |
    awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
[ "$peak" -gt 1000 ] || fail "the music is silent (loudest sample $peak)"
alive "after start-up"
echo "six images loaded with their sizes; the music sounds (loudest sample $peak)"
