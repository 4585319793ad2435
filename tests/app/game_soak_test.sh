#!/usr/bin/env bash
# The game played at random for a while, as a restless player would: clicks,
# drags with each button, the zoom keys, the keys' own play (the ring moved,
# buds, cuts and undos), wheel steps and other keys, and the pointer in and out
# of the scrolling bands. It must not crash, it must keep redrawing, and its
# resident memory must stay in proportion to the plant.
# The same seed plays the same sequence of input.
#
# Usage: game_soak_test.sh path/to/vizidev path/to/screen_probe KEEP_DIR SECONDS [SEED]
set -u
game=$1
probe=$2
keep=$3
seconds=$4
seed=${5:-$(date +%s)}
. "$(dirname "$0")/../support/game_session.sh"

# Memory the plant may take, per stem at its largest seen so far (the stem,
# its place in the plant's lists and its share of the vertex arrays drawn each
# frame come to well under this), and slack for everything else that may
# grow a little: the allocator's free lists, the driver's buffers, and a plant
# that grew and was cut again between two samples.
per_stem_kb=4
slack_kb=$((96 * 1024))
# AddressSanitizer holds freed blocks back for a while and adds its own
# bookkeeping, so under it memory is reported, not bounded.
bound_memory=${VIZIDEV_SOAK_BOUND_MEMORY:-1}

RANDOM=$seed
echo "seed $seed: the same seed plays the same input again"

behaviour "the game starts and play begins"
start_display
mkdir -p "$keep/soak"
prepare_res "$keep/soak"
start_game soak "$keep/soak" SDL_AUDIODRIVER=dummy
find_window
wait_for_start_up
xdotool mousemove --window "$wid" 400 400 click 1 click 1

# The number of stems, read from the running game by the debugger: the plant
# keeps every stem in one list.
stem_count() {
    gdb -p "$pid" -batch -nx -iex 'set auto-solib-add off' \
        -ex 'print (long)(gPlant.stems.list._M_impl._M_finish - gPlant.stems.list._M_impl._M_start)' \
        2>/dev/null | sed -n 's/^\$1 = //p'
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null; }

peak_stems=0
sample() {
    alive "$1"
    stems=$(stem_count)
    [ -n "$stems" ] || fail "the debugger could not read the plant's size $1"
    rss=$(rss_kb)
    [ "$stems" -gt "$peak_stems" ] && peak_stems=$stems
    echo "$(now_ms) $1: $stems stems, $rss kB resident" >>"$keep/samples.log"
    local allowed=$((start_rss + peak_stems * per_stem_kb + slack_kb))
    [ "$bound_memory" = 0 ] || [ "$rss" -le "$allowed" ] || fail "$rss kB resident $1 with at most $peak_stems stems" \
        "(allowed $allowed kB: $start_rss at the start, $per_stem_kb a stem, $slack_kb slack)"
}

# Two screenshots some moments apart must differ. The zoom keys see to it
# even when the plant stands still or is out of sight: all the way in, or, if
# that is where the view already was, one step out. The closest zoom is where
# a big plant once cost the most, hundreds of thick stalks stacked over its
# trunk each covering most of the window, and a frame took many seconds; now
# it must come within the deadline like any other. Over a smooth stretch of
# sky a zoom step changes pixels only a little, so any change counts.
differs() {
    shot redraw-b
    measure d match "$keep/redraw-b.ppm" "$keep/redraw-a.ppm"
    seen="largest change of a pixel $d_max"
    holds "$d_max > 0"
}
keeps_redrawing() {
    local keys=()
    for _ in $(seq 32); do keys+=(s); done
    shot redraw-a
    xdotool key --window "$wid" "${keys[@]}" 2>/dev/null
    deadline=20 poll_quietly differs && return 0
    xdotool key --window "$wid" w 2>/dev/null
    deadline=20 poll_quietly differs && return 0
    diagnose
    fail "the screen stopped changing $1 (the game's state is in diagnosis.txt)"
}
# What a frozen screen leaves for a look afterwards: the process's state and
# CPU time, every thread's stack, and the whole X screen.
diagnose() {
    {
        grep -E '^(State|VmRSS|Threads):' "/proc/$pid/status"
        echo "CPU ticks (user, system): $(cut -d' ' -f14,15 "/proc/$pid/stat")"
        sleep 1
        echo "a second later: $(cut -d' ' -f14,15 "/proc/$pid/stat")"
        gdb -p "$pid" -batch -nx -ex 'print gScreen' -ex 'thread apply all bt 12' 2>&1
    } >"$keep/diagnosis.txt"
    import -window root -depth 8 "$keep/whole-screen.png" 2>/dev/null
}
poll_quietly() {
    local end=$(($(now_ms) + deadline * 1000))
    until "$@"; do
        [ "$(now_ms)" -ge "$end" ] && return 1
        sleep 0.05
    done
}

pick() { echo $((RANDOM % $1)); }
point() { echo "$(pick 800) $(pick 800)"; }
# A drag with one button: down, a short wander, up.
drag() {
    local button=$1 x y args=()
    read -r x y <<<"$(point)"
    args=(mousemove --window "$wid" "$x" "$y" mousedown "$button")
    for _ in $(seq $((3 + $(pick 12)))); do
        # Kept inside the window: xdotool takes a negative number for an option.
        x=$(((x + $(pick 81) + 760) % 800))
        y=$(((y + $(pick 81) + 760) % 800))
        args+=(mousemove --window "$wid" "$x" "$y")
    done
    xdotool "${args[@]}" mouseup "$button"
}
act() {
    local roll x y
    exec 3>&2 2>/dev/null # xdotool complains of the focus on a bare X server
    roll=$(pick 100)
    events=$((events + 1))
    if [ "$roll" -lt 22 ]; then
        read -r x y <<<"$(point)"
        xdotool mousemove --window "$wid" "$x" "$y"
    elif [ "$roll" -lt 36 ]; then
        read -r x y <<<"$(point)"
        xdotool mousemove --window "$wid" "$x" "$y" click 1
    elif [ "$roll" -lt 50 ]; then
        drag 1
    elif [ "$roll" -lt 60 ]; then
        drag 3
    elif [ "$roll" -lt 64 ]; then
        drag 2
    elif [ "$roll" -lt 76 ]; then
        xdotool key --window "$wid" "$([ "$(pick 2)" = 0 ] && echo w || echo s)"
    elif [ "$roll" -lt 88 ]; then
        # Into a band along one edge, where the view scrolls.
        case $(pick 4) in
            0) x=$(pick 60) y=$(pick 800) ;;
            1) x=$((740 + $(pick 60))) y=$(pick 800) ;;
            2) x=$(pick 800) y=$(pick 60) ;;
            *) x=$(pick 800) y=$((740 + $(pick 60))) ;;
        esac
        xdotool mousemove --window "$wid" "$x" "$y"
    elif [ "$roll" -lt 94 ]; then
        xdotool click "$((4 + $(pick 2)))"
    elif [ "$roll" -lt 97 ]; then
        # The keys' own play: the ring moved, a bud, a cut and its undo.
        xdotool key --window "$wid" \
            "$(echo Left Right Up Down Home Return b x Delete u | cut -d' ' -f$((1 + $(pick 10))))"
    else
        xdotool key --window "$wid" "$(echo a W S space F1 Escape | cut -d' ' -f$((1 + $(pick 6))))"
    fi
    exec 2>&3 3>&-
}

behaviour "random play: the game runs on, redraws and keeps its memory in proportion to the plant"
start_rss=$(rss_kb)
start_stems=$(stem_count)
[ -n "$start_stems" ] || fail "the debugger could not read the plant's size"
events=0
started=$(now_ms)
end=$((started + seconds * 1000))
next_check=$((started + 10000))
while [ "$(now_ms)" -lt "$end" ]; do
    act
    alive "after event $events"
    if [ "$(now_ms)" -ge "$next_check" ]; then
        sample "after $events events"
        keeps_redrawing "after $events events"
        next_check=$(($(now_ms) + 10000))
    fi
done
sample "at the end"
keeps_redrawing "at the end"
end_stems=$stems
end_rss=$rss
played=$(calc "($(now_ms) - $started) / 1000")
kill -TERM "$pid"
wait_for_exit "SIGTERM"
pass "played $played s, $events events (seed $seed):" \
    "stems $start_stems -> $end_stems (most $peak_stems)," \
    "resident $((start_rss / 1024)) -> $((end_rss / 1024)) MB"
