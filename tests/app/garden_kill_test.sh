#!/usr/bin/env bash
# kill -9 during saves: the game continues a garden of 30,000 stems, plays
# it a moment, is told to end with SIGTERM, which saves the garden, and is
# killed with SIGKILL at a random instant of that, fifty times over. Every
# garden left behind must load, and hold either the save before the kill or
# the one under way: never a broken file, never a lost one.
#
# How long it takes from SIGTERM until the save is renamed over the garden is
# measured first, twice, without a kill; the kills fall at random within a
# window that starts at the shorter time. That time is only a first guess: it
# includes the polling that sees the rename, and the first games of a run are
# slower than the later ones (under the sanitizers ten times over), so a save
# may then take a fraction of it. So the window follows the kills: it shrinks
# after a kill that found the new save in place and grows after one that
# found the previous save, and the kills keep landing on both sides of the
# rename, and some during the write, whatever the machine's speed and load.
#
# Usage: garden_kill_test.sh path/to/vizidev path/to/screen_probe KEEP_DIR \
#            path/to/vizidev_garden_tool [KILLS]
set -u
game=$1
probe=$2
keep=$3
garden_tool=$(realpath "$4")
kills=${5:-50}
. "$(dirname "$0")/../support/game_session.sh"

behaviour "a garden of 30,000 stems to continue"
start_display
mkdir -p "$keep/play"
prepare_res "$keep/play"
data="$keep/kill.data"
gardens="$data/vizidev/gardens"
mkdir -p "$gardens"
garden="$gardens/2026-01-01T00-00-00Z.garden"
"$garden_tool" grow "$garden" 30000 11 >"$keep/grow.out" || fail "the tool could not grow it"
echo "$(cat "$keep/grow.out")"

# Every file in the folder: each garden loads (its stems in $stems), and
# nothing else is there but temporary files of saves that were cut short.
# Sets temporaries to their number.
check_folder() {
    local name line
    temporaries=0
    for name in $(ls -A "$gardens"); do
        case $name in
            2026-01-01T00-00-00Z.garden)
                line=$("$garden_tool" check "$gardens/$name") ||
                    fail "the garden does not load: $line"
                stems=${line##*stems=}
                ;;
            .2026-01-01T00-00-00Z.garden.*.tmp) temporaries=$((temporaries + 1)) ;;
            *) fail "a file that is no garden of this test: $name" ;;
        esac
    done
    [ -f "$garden" ] || fail "the garden's file is gone"
}

# Starts the game, continues the garden with c and plays until it shows.
continue_and_play() {
    start_game "$1" "$keep/play" XDG_DATA_HOME="$data" SDL_AUDIODRIVER=dummy
    find_window
    wait_for_start_up
    xdotool key --window "$wid" c
    poll "c did not turn to the instructions page" page_turned "$1"
    xdotool click 1
    poll "the garden does not show" plant_shows "$1"
    ! grep -q Cannot "$console" || fail "$(grep Cannot "$console")"
}
page_turned() {
    shot "$1-page"
    measure m match "$keep/$1-page.ppm" "$keep/instructions.ref.ppm"
    seen="mean difference $m_mean from the instructions page"
    holds "$m_mean <= 8 && $m_max <= 40"
}
plant_shows() {
    shot "$1-plant"
    measure a dark "$keep/$1-plant.ppm" 3 3 797 797
    seen="$a_count plant pixels"
    [ "$a_count" -ge 5000 ]
}
convert "$keep/play/res/images/instructions.tga" -auto-orient -alpha off -filter box \
    -resize '40x40!' "$keep/instructions.ref.ppm" || fail "ImageMagick cannot read the page"

behaviour "ending with SIGTERM saves the garden; how long until the save is in place"
# The rename puts a new file, with a new inode, under the garden's name.
renamed() {
    seen="inode $(stat -c %i "$garden")"
    [ "$(stat -c %i "$garden")" != "$inode" ]
}
shortest=
for run in 1 2; do
    before=$(md5sum <"$garden")
    inode=$(stat -c %i "$garden")
    continue_and_play "measure$run"
    start=$(now_ms)
    kill -TERM "$pid"
    deadline=60 poll "the save was not renamed into place" renamed
    took=$(($(now_ms) - start))
    deadline=60 wait_for_exit "SIGTERM"
    [ "$exit_status" -eq 143 ] || fail "exit status $exit_status, not 143"
    check_folder
    [ "$(md5sum <"$garden")" != "$before" ] || fail "SIGTERM did not save the garden"
    echo "SIGTERM to the save in place: about $took ms; the garden holds $stems stems"
    [ -z "$shortest" ] || [ "$took" -lt "$shortest" ] && shortest=$took
done
window=$shortest

behaviour "SIGKILL at random instants of $kills saves leaves the last save or the new one"
kept_previous=0
kept_new=0
cut_writes=0
for kill in $(seq "$kills"); do
    before=$(md5sum <"$garden")
    continue_and_play "kill"
    delay=$((RANDOM % (window + 1)))
    pause=$(calc "$delay / 1000") # worked out first, so that the kill follows promptly
    kill -TERM "$pid"
    sleep "$pause" # the random instant itself: nothing to wait for
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
    check_folder
    if [ "$(md5sum <"$garden")" = "$before" ]; then
        kept_previous=$((kept_previous + 1))
        side="the previous save"
        next=$((window * 3 / 2 + 1))
    else
        kept_new=$((kept_new + 1))
        side="the new save"
        next=$((window * 2 / 3))
    fi
    echo "kill $kill at $delay ms of $window: $side, $stems stems, $temporaries temporary file(s) left"
    window=$next
    # Left by a save cut short; the game removes such files once they are an
    # hour old, the test at once, to spare the disk.
    if [ "$temporaries" -gt 0 ]; then
        cut_writes=$((cut_writes + 1))
        rm -f "$gardens"/.*.tmp
    fi
done
echo "$kills kills: the previous save kept $kept_previous times, the new one $kept_new times;"\
    "$cut_writes kills cut a write short"
# Kills spread over the whole save land on both sides of its rename.
[ "$kept_previous" -gt 0 ] && [ "$kept_new" -gt 0 ] ||
    fail "every kill fell on the same side of the save: the kills missed the saves"
pass "$kills kills during saves; every garden left behind loads"
