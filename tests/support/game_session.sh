# Sourced by the script tests that play the real game. Gives them an X display
# of their own, a folder where ./res resolves, the game started there, its
# window, screenshots measured by screen_probe, waits with a deadline, and a
# folder that keeps the screenshots and console output of a failing run.
#
# Set before sourcing:
#   game   the game's executable
#   probe  the screen_probe executable, for screenshots
#   keep   folder for this run's screenshots, console output and res/ copy;
#          emptied now, removed when the test passes, kept when it fails.
#          Without it the folder is a scratch one, always removed.
# Then: behaviour "what is being checked" before each step, and fail "detail"
# when a check does not hold; the message names the behaviour and the folder.
# $out is the same folder, for tests that start the game themselves.

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
[ -n "${game:-}" ] && game=$(realpath "$game")
[ -n "${probe:-}" ] && probe=$(realpath "$probe")
scratch_only=0
if [ -z "${keep:-}" ]; then
    keep=$(mktemp -d)
    scratch_only=1
fi
rm -rf "$keep"
mkdir -p "$keep"
keep=$(realpath "$keep")
out=$keep

pid=        # the running game
wid=        # its window
console=    # its standard output
xvfb=
behaviour=
passed=0
# Seconds a wait may take before it counts as a failure. Generous: the
# machine may be busy with other builds, and a wait ends as soon as its
# condition holds.
deadline=${VIZIDEV_TEST_DEADLINE:-30}

session_cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    if [ "$passed" = 1 ] || [ "$scratch_only" = 1 ]; then
        rm -rf "$keep"
    else
        # PNGs open anywhere; the raw screenshots are only for the probe.
        for f in "$keep"/*.ppm; do
            [ -f "$f" ] && convert "$f" "${f%.ppm}.png" 2>/dev/null && rm -f "$f"
        done
    fi
}
trap session_cleanup EXIT

# Marks the test as passed; call it last.
pass() {
    passed=1
    echo "PASS: $*"
}

behaviour() {
    behaviour=$*
    seen=
    echo "-- $behaviour"
}

fail() {
    echo "FAIL: ${behaviour:+$behaviour: }$*"
    [ "$scratch_only" = 1 ] || echo "Screenshots and console output are in $keep"
    local output=$console
    [ -z "$output" ] && [ -f "$keep/stdout" ] && output=$keep/stdout
    if [ -n "$output" ] && [ -s "$output" ]; then
        echo "Console output of the game:"
        tail -n 20 "$output" | sed 's/^/  /'
    fi
    exit 1
}

now_ms() { date +%s%3N; }

# Arithmetic on measurements: calc prints a value, icalc a whole number (for
# xdotool), holds succeeds when a condition is true.
calc() { awk "BEGIN { printf \"%.3f\", $* }"; }
icalc() { awk "BEGIN { v = $*; printf \"%d\", v < 0 ? v - 0.5 : v + 0.5 }"; }
holds() { awk "BEGIN { exit !($*) }"; }

# Runs a check until it passes; fails the test after the deadline with what
# the check saw last. A check says what it saw in $seen; every attempt goes
# to checks.log in the kept folder. Usage: poll "what did not happen" check [args...]
seen=
poll() {
    local what=$1
    shift
    local end=$(($(now_ms) + deadline * 1000))
    until "$@"; do
        echo "$(now_ms) $behaviour: $seen" >>"$keep/checks.log"
        [ "$(now_ms)" -ge "$end" ] && fail "$what within ${deadline} s${seen:+; last seen: $seen}"
        sleep 0.05
    done
    echo "$(now_ms) $behaviour: passed: $seen" >>"$keep/checks.log"
}

# Runs the probe and sets its key=value results as shell variables, each
# with the given prefix: measure d dark shot.ppm sets d_count, d_left...
measure() {
    local prefix=$1
    shift
    local line
    line=$("$probe" "$@") || fail "screen_probe $* failed"
    eval "$(echo "$line" | tr ' ' '\n' | grep -E '^[a-z_]+=-?[0-9.]+$' | sed "s/^/${prefix}_/")"
}

. "$source_dir/scripts/private-display.sh"
start_display() { start_private_display 2>/dev/null || fail "Xvfb did not start"; }

# The eight files the game reads, under res/.
res_files=(
    images/background2.tga images/titlescreen.tga images/instructions.tga images/selector.tga
    images/vizidevStalk_green.tga images/circle_black.tga
    audio/batsqueak01.mp3 audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3
)

# A stand-in for one of the game's files, for a source tree that has never
# held it. Images are written top row first, with the descriptor saying so.
make_stand_in() {
    local name=$1 path=$2
    local tmp="$keep/stand-in"
    local image=(-orient TopLeft "$path")
    mkdir -p "$tmp"
    case $name in
        images/background2.tga) convert -size 128x128 gradient:'#2e7d32-#a5d6a7' "${image[@]}" ;;
        images/titlescreen.tga) convert -size 256x256 gradient:'#d04020-#f0d060' "${image[@]}" ;;
        images/instructions.tga)
            convert -size 300x200 gradient:'#102080-#60c0f0' -rotate 90 "${image[@]}" ;;
        images/selector.tga)
            convert -size 64x64 xc:none -fill none -stroke black -strokewidth 8 \
                -draw 'circle 32,32 32,6' -type TrueColorAlpha "${image[@]}" ;;
        images/vizidevStalk_green.tga) convert -size 16x64 xc:'#2a8a2a' "${image[@]}" ;;
        images/circle_black.tga)
            convert -size 64x64 xc:none -fill black -draw 'circle 32,32 32,2' \
                -type TrueColorAlpha "${image[@]}" ;;
        audio/batsqueak01.mp3)
            sox -n -r 44100 -c 1 -b 16 "$tmp/snip.wav" synth 0.15 whitenoise gain -12 &&
                lame --quiet "$tmp/snip.wav" "$path" ;;
        audio/msc_*.mp3)
            sox -n -r 44100 -c 2 -b 16 "$tmp/music.wav" synth 4 sine 220:660 gain -8 &&
                lame --quiet "$tmp/music.wav" "$path" ;;
    esac
}

# Fills DIR/res with the game's files: the source tree's own where it has
# them. A file that the repository has never held gets a stand-in, so the
# test runs before the art is committed; a file that was committed and is
# now missing fails the test. Later changes to DIR/res (a file removed or
# damaged) are the caller's.
stand_ins_used=()
prepare_res() {
    local dir=$1 name
    mkdir -p "$dir/res/images" "$dir/res/audio"
    for name in "${res_files[@]}"; do
        rm -f "$dir/res/$name"
        if [ -f "$source_dir/res/$name" ]; then
            ln -s "$source_dir/res/$name" "$dir/res/$name"
        elif git -C "$source_dir" log -1 --format=%h -- "res/$name" 2>/dev/null | grep -q .; then
            fail "res/$name is missing from the source tree, though it was committed"
        else
            make_stand_in "$name" "$dir/res/$name"
            [ -s "$dir/res/$name" ] || fail "could not make a stand-in for res/$name"
            [[ " ${stand_ins_used[*]} " == *" $name "* ]] || stand_ins_used+=("$name")
        fi
    done
}

# Starts the game in a folder; output goes to $keep/NAME.console and
# NAME.stderr. Its gardens go to $keep/NAME.data, never to the player's own,
# unless the caller gives XDG_DATA_HOME. What follows -- goes to the game.
# Usage: start_game NAME DIR [VAR=value...] [-- ARG...]
start_game() {
    local name=$1 dir=$2
    shift 2
    local vars=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    console="$keep/$name.console"
    (cd "$dir" && export XDG_DATA_HOME="$keep/$name.data" && exec env "${vars[@]}" "$game" "$@") \
        >"$console" 2>"$keep/$name.stderr" &
    pid=$!
    wid=
}

game_running() { [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; }

# Usage: alive [when, for the message]
alive() {
    game_running && return 0
    wait "$pid" 2>/dev/null
    local status=$?
    pid=
    fail "the game died${1:+ $*} (exit status $status)"
}

window_found() {
    alive
    wid=$(xdotool search --onlyvisible --name '^The Vizidev$' 2>/dev/null | head -n 1)
    [ -n "$wid" ]
}

find_window() { poll "no window titled 'The Vizidev'" window_found; }

# Start-up is over once the sound lines are out: they come last.
start_up_done() {
    alive
    grep -q 'Loading sounds\.\.\.done\.' "$console" 2>/dev/null
}

wait_for_start_up() { poll "start-up did not print \"Loading sounds...done.\"" start_up_done; }

# Screenshot of the game's window into $keep/NAME.ppm.
shot() {
    alive
    "$probe" grab "$wid" "$keep/$1.ppm" >/dev/null 2>&1 || {
        alive
        fail "no screenshot of the window"
    }
}

# Ends the game with a signal or by closing its window, and waits for it to
# go; sets exit_status. Usage: wait_for_exit WHAT
exited() {
    seen="process $pid still running"
    ! kill -0 "$pid" 2>/dev/null
}
wait_for_exit() {
    poll "the game did not end after $1" exited
    wait "$pid" 2>/dev/null
    exit_status=$?
    pid=
}
