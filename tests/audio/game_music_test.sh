#!/usr/bin/env bash
# Starts the game as a player would, from a folder that holds res/, and
# checks the music: with the disk audio driver and a one-second track at the
# music's path, sound is written from start-up on and still after the track's
# end; with no music file and whatever sound device the machine has, start-up
# prints its lines and the game runs on to draw its title page, without pages
# of audio-library messages. Both times the game must end on a signal.
# Usage: game_music_test.sh path/to/vizidev path/to/screen_probe path/to/one-second.mp3 KEEP_DIR
set -u
game=$1
probe=$2
track=$(realpath "$3")
keep=$4
. "$(dirname "$0")/../support/game_session.sh"

# Ends the game with a signal, as Ctrl+C or a session's end would; it must go
# within five seconds. The plain build goes in well under a tenth of a second;
# under the sanitizers, tearing down their shadow memory took up to two
# seconds on a loaded machine.
stop_game() {
    kill "-$1" "$pid" 2>/dev/null
    deadline=5 wait_for_exit "SIG$1"
}

# The sound lines close start-up's output: a line break first, none after.
check_sound_lines() {
    [ "$(tail -c 23 "$console" | od -An -c | tr -s ' ')" = \
        "$(printf '\nLoading sounds...done.' | od -An -c | tr -s ' ')" ] ||
        fail "start-up output does not end in \"\\nLoading sounds...done.\""
}

# Largest absolute 16-bit sample in a stretch of raw output, given in bytes.
peak() {
    local file=$1 skip=$2 count=$3
    od -An -v -td2 -w2 -j "$skip" -N "$count" "$file" |
        awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}

start_display

behaviour "with the music: sound from start-up, and still after the track has run out"
mkdir -p "$keep/with/res/audio"
cp "$track" "$keep/with/res/audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3"
start_game with "$keep/with" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$keep/music.raw"
wait_for_start_up
# The disk driver writes as fast as the sound would play: 1.6 s of output
# means the one-second track has looped.
enough_output() {
    alive
    bytes=$(stat -c %s "$keep/music.raw" 2>/dev/null || echo 0)
    seen="$bytes bytes of output"
    [ "$bytes" -gt $((44100 * 4 * 16 / 10)) ]
}
poll "less than 1.6 s of output" enough_output
stop_game TERM
check_sound_lines
bytes=$(stat -c %s "$keep/music.raw")
# Loud within 0.3 s of the output opening, and loud in the last quarter second.
first=$(peak "$keep/music.raw" 0 $((44100 * 4 * 3 / 10)))
last=$(peak "$keep/music.raw" $(((bytes / 4 - 11025) * 4)) $((11025 * 4)))
[ "$first" -gt 6000 ] || fail "silent at start-up (peak $first)"
[ "$last" -gt 6000 ] || fail "silent after the track's end (peak $last)"

behaviour "without the music, on the machine's own sound device if it has one: the game runs on quietly"
mkdir -p "$keep/without"
start_game without "$keep/without" -u SDL_AUDIODRIVER
wait_for_start_up
find_window
# This folder holds no images either, so the title page comes out white.
title_drawn() {
    shot title
    measure s share "$keep/title.ppm" ffffff
    seen="white covers $s_share of the window"
    holds "$s_share >= 0.9"
}
poll "no title page drawn" title_drawn
stop_game INT
check_sound_lines
noise=$(grep -c -i -E 'alsa|pulse|sndio|pipewire|audio' "$keep/without.stderr")
[ "$noise" -eq 0 ] || fail "$noise lines of audio messages on stderr"

pass "music from start-up (peak $first) and after the loop (peak $last); quiet start without it"
