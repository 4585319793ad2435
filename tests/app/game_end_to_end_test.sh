#!/usr/bin/env bash
# The whole game in a real window on a display of its own, played as a player
# plays it and checked by what the player sees and hears: the start-up lines,
# the two pages, the plant growing, budding and being cut, the selector ring,
# zoom, edge scrolling, the fixed window size, a photo saved with p and one
# that cannot be, the middle button's pan, m, the music, a cut's snip in the
# captured sound, its branch falling away and u putting it back, the whole
# game by keys alone (pages, a held Enter, buds, a cut and its undo),
# --reduced-motion's still edge bands, the five ways the game is ended (its
# window closed, SIGINT, SIGTERM, SIGHUP, its X server gone), and the garden
# kept between runs: closed, started again and continued with c, the plant is
# on screen as it was; a click starts a new garden beside it.
#
# The game runs from a folder holding the project's res/ with one change: a
# plain backdrop with a frame of another colour along its border, so that
# the black plant stands out from it and the frame shows where the world's
# edges are on screen. The signal runs use the project's res/ unchanged.
#
# Every game keeps its gardens in a folder of its own under KEEP_DIR.
#
# Usage: game_end_to_end_test.sh path/to/vizidev path/to/screen_probe KEEP_DIR \
#            path/to/vizidev_garden_tool
set -u
game=$1
probe=$2
keep=$3
garden_tool=$(realpath "$4")
. "$(dirname "$0")/../support/game_session.sh"

backdrop=3c96d2 # the plain backdrop's colour
frame=d23c3c    # its frame: 8 texels of 512, so 0.5 world units inside each edge

# The view as the game keeps it: centre (cx, cy) and half extent h in world
# units. The first playing frame lifts the centre from (0, 5) to (0, 10).
cx=0
cy=10
h=10
# Keeps the view inside the 32 by 32 world, as every playing frame does.
clamp_view() {
    cx=$(awk -v c="$cx" -v h="$h" 'BEGIN { if (32 < 2 * h) c = 0; else if (c > 16 - h) c = 16 - h;
        else if (c < -16 + h) c = -16 + h; print c }')
    cy=$(awk -v c="$cy" -v h="$h" 'BEGIN { if (c > 32 - h) c = 32 - h; else if (c < h) c = h; print c }')
}
col() { calc "400 + ($1 - $cx) * 400 / $h"; } # window column of a world x
row() { calc "400 - ($1 - $cy) * 400 / $h"; } # window row of a world y
# Pixel slack for a prediction: a pixel of the first measurement, scaled.
slack() { calc "2 + 10 / $h"; }
# The plant's pixels in a shot: count and bounding box, as a_count, a_left...
# The outermost pixels are left out: where the world's edge meets the
# window's, the backdrop's rim darkens them.
plant_box() { measure a dark "$keep/$1.ppm" 3 3 797 797; }

# ---------------------------------------------------------------------------
behaviour "without a display the game says so in one line and ends"
if env -u DISPLAY XDG_DATA_HOME="$keep/no-display.data" "$game" >"$keep/no-display.out" 2>&1; then
    fail "the game started without a display"
fi
grep -q "needs a graphical display" "$keep/no-display.out" ||
    fail "no clear message: $(cat "$keep/no-display.out")"
[ "$(wc -l <"$keep/no-display.out")" -eq 1 ] || fail "more than one line: $(cat "$keep/no-display.out")"

behaviour "a copy of res/ with the shipped files and a plain backdrop"
start_display
mkdir -p "$keep/play"
prepare_res "$keep/play"
rm -f "$keep/play/res/images/background2.tga"
convert -size 496x496 "xc:#$backdrop" -bordercolor "#$frame" -border 8 -orient TopLeft \
    "$keep/play/res/images/background2.tga" || fail "could not make the plain backdrop"
if [ ${#stand_ins_used[@]} -gt 0 ]; then
    echo "NOTE: the source tree has never held ${stand_ins_used[*]}; stand-ins are used for them"
fi
for page in titlescreen instructions; do
    convert "$keep/play/res/images/$page.tga" -auto-orient -alpha off -filter box -resize '40x40!' \
        "$keep/$page.ref.ppm" || fail "ImageMagick cannot read res/images/$page.tga"
done

# Its photos go to a pictures folder of its own.
mkdir -p "$keep/play.config"
echo "XDG_PICTURES_DIR=\"$keep/play.pictures\"" >"$keep/play.config/user-dirs.dirs"
start_game play "$keep/play" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$keep/music.raw" \
    XDG_CONFIG_HOME="$keep/play.config"
started_ms=$(now_ms)

# ---------------------------------------------------------------------------
behaviour "the window opens titled 'The Vizidev', 800 by 800 pixels at (100, 100)"
find_window
window_placed() {
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    seen="${WIDTH}x${HEIGHT} at ($X, $Y)"
    [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 800 ] && [ "$X" = 100 ] && [ "$Y" = 100 ]
}
poll "the window is not 800x800 at (100, 100)" window_placed

# ---------------------------------------------------------------------------
behaviour "the console shows the six texture lines in start-up order, then the sound lines"
wait_for_start_up
check_start_up_lines() {
    local dir=$1 expected="" name size
    for name in background2 titlescreen instructions selector vizidevStalk_green circle_black; do
        size=$(identify -format '%wx%h' "$dir/res/images/$name.tga" 2>/dev/null)
        expected+="./res/images/$name.tga ${size:-?}:4"$'\n'
    done
    local got
    got=$(texture_lines)$'\n'
    [ "$got" = "$expected" ] ||
        fail "texture lines differ; expected:"$'\n'"$expected"$'\n'"got:"$'\n'"$got"
    # The sound lines close the output: a line break first, nothing after.
    [ "$(tail -c 23 "$console" | od -An -c | tr -s ' ')" = \
        "$(printf '\nLoading sounds...done.' | od -An -c | tr -s ' ')" ] ||
        fail "start-up output does not end in \"\\nLoading sounds...done.\""
    ! grep -q -E 'cannot read|incorrect bit depth' "$console" || fail "an image failed to load"
}
check_start_up_lines "$keep/play"

# ---------------------------------------------------------------------------
# The shot matches the page image, block by block, so nothing else is drawn
# over it.
shows_page() {
    shot "$1"
    measure m match "$keep/$1.ppm" "$keep/$2.ref.ppm"
    seen="mean difference $m_mean, largest $m_max at ($m_worst_x, $m_worst_y)"
    holds "$m_mean <= 8 && $m_max <= 40"
}
behaviour "the title page fills the window, with nothing of the plant"
poll "the window does not show the title image" shows_page title titlescreen
# Movement on the pages already marks a stem, and the press itself does not
# reach the plant.
xdotool mousemove --window "$wid" 400 400 click 1

behaviour "a click turns to the instructions page, with nothing of the plant"
poll "the window does not show the instructions image" shows_page instructions instructions
xdotool click 1

# ---------------------------------------------------------------------------
behaviour "a second click starts play: the backdrop fills the window"
shows_backdrop() {
    shot playing
    measure s share "$keep/playing.ppm" "$backdrop"
    seen="backdrop covers $s_share of the window"
    holds "$s_share >= 0.85"
}
poll "the backdrop does not fill the window" shows_backdrop

# The root stands at (0, 3.75): window column 400, row 650. Without any
# input, a grown root stands there: at least 0.5 units (20 rows) tall with
# what it budded, and only (height + 1) * 0.05 units wide, a few pixels in
# the first seconds. Drawn without growing, the root would keep its first
# size, 1.25 units (50 columns) wide; with no time passing, it would stay at
# length 0 and show nothing.
behaviour "the plant grows by itself on the playing screen"
# On a busy machine the first shot may come late, when the chain above the
# root is already tall: then the root is thick and stands on its joint, so
# the base is wide. Such a plant still moves from shot to shot (it grows and
# sways), stands centred on the root and reaches well above it; a root drawn
# without the world advancing stands still.
growth=()
last_box=
centred_on_root() { holds "($1 + $2 + 1) / 2 >= 396 && ($1 + $2 + 1) / 2 <= 404"; }
root_grown() {
    shot growing
    plant_box growing
    measure b dark "$keep/growing.ppm" 370 636 430 652
    growth+=("$a_count")
    local box="$a_count $a_left $a_top $a_right $a_bottom" moved=0
    [ -n "$last_box" ] && [ "$box" != "$last_box" ] && moved=1
    last_box=$box
    seen="plant pixels ${growth[*]}; bounding box ($a_left, $a_top)-($a_right, $a_bottom);"
    seen+=" at the base columns $b_left-$b_right, rows $b_top-$b_bottom"
    [ "$b_count" -gt 0 ] && [ "$b_bottom" -ge 647 ] && [ "$b_bottom" -le 651 ] &&
        [ $((a_bottom - a_top)) -ge 18 ] || return 1
    [ $((b_right - b_left)) -le 24 ] && { centred_on_root "$b_left" "$b_right"; return; }
    measure c dark "$keep/growing.ppm" 300 636 500 652
    seen+="; wider around it columns $c_left-$c_right"
    [ "$moved" = 1 ] && [ $((a_bottom - a_top)) -ge 120 ] && [ "$c_left" -gt 300 ] &&
        [ "$c_right" -lt 499 ] && centred_on_root "$c_left" "$c_right"
}
poll "no grown plant at the root's place" root_grown
echo "plant pixels while it grew: ${growth[*]}"

# ---------------------------------------------------------------------------
behaviour "a left drag near the plant adds stems"
# The plant may be growing by itself too; the drag must at least leave more
# than the root, so that the cut that follows has stems to cut. Buds that
# come quickly stop stems short, so a busy machine may need more of the drag:
# while the plant is short, the pointer moves on with the button still down,
# as a player keeps dragging. Zoomed in later, a drag is checked on the root
# alone.
before=$a_count
nudge=0
more_stems() {
    shot dragged
    plant_box dragged
    seen="plant pixels $before before, $a_count after, $((a_bottom - a_top + 1)) rows tall"
    [ "$a_count" -ge $((before + 50)) ] && [ $((a_bottom - a_top)) -gt 52 ] && return 0
    nudge=$((1 - nudge))
    xdotool mousemove --window "$wid" $((400 + nudge)) 480
    return 1
}
args=(mousemove --window "$wid" 400 630 mousedown 1)
for step in $(seq 15); do
    args+=(mousemove --window "$wid" $((400 + step % 3 - 1)) $((630 - step * 10)))
done
xdotool "${args[@]}"
poll "the plant did not grow under the drag" more_stems
xdotool mouseup 1

# ---------------------------------------------------------------------------
# The root's base lies in the bottom edge band, but a right drag never scrolls.
behaviour "a right drag from the root's base cuts everything away but the root"
only_root() {
    shot "$1"
    plant_box "$1"
    seen="plant pixels $a_count in ($a_left, $a_top)-($a_right, $a_bottom)"
    [ "$a_count" -gt 0 ] && [ $((a_right - a_left)) -le 4 ] && [ "$a_bottom" -ge 647 ] &&
        [ "$a_bottom" -le 651 ] && [ $((a_bottom - a_top)) -ge 18 ] && [ $((a_bottom - a_top)) -le 52 ]
}
xdotool mousemove --window "$wid" 400 646 mousedown 3 mousemove --window "$wid" 401 645 \
    mousemove --window "$wid" 400 644
poll "more than the root's thin stalk is left" only_root cut
# The cut branch falls and fades for a moment, faint long before it goes: the
# root is shot alone once two shots in a row are the same.
same_as() {
    shot "$1"
    measure d diff "$keep/$1.ppm" "$keep/$2.ppm"
    seen="$d_count pixels differ, in ($d_left, $d_top)-($d_right, $d_bottom)"
    [ "$d_count" -eq 0 ]
}
# Shot NAME passes CHECK NAME and is the same as the shot before it. A first
# shot has none before it, which a slow build's first shot, taken once the
# fall is over, meets: then another is taken.
settled() {
    local check=$1 name=$2 before="$keep/$2-before.ppm"
    rm -f "$before"
    [ ! -f "$keep/$name.ppm" ] || cp "$keep/$name.ppm" "$before"
    "$check" "$name" || return 1
    [ -f "$before" ] || return 1
    measure d diff "$keep/$name.ppm" "$before"
    seen+="; $d_count pixels differ from the shot before"
    [ "$d_count" -eq 0 ]
}
poll "the cut branch did not fall away" settled only_root cut
# Only the root is left and it never sways, so the screen stands still.
poll "the root alone does not stand still" same_as still cut
# The root in world units, from its stalk on screen.
plant_box cut
root_x=$(calc "$cx + (($a_left + $a_right + 1) / 2 - 400) * $h / 400")
root_top=$(calc "$cy - ($a_top - 400) * $h / 400")
root_bottom=$(calc "$cy - ($a_bottom + 1 - 400) * $h / 400")
echo "root stalk from y = $root_bottom to $root_top at x = $root_x"
holds "$root_x > -0.1 && $root_x < 0.1 && $root_bottom > 3.6 && $root_bottom < 3.9" ||
    fail "the root is not at (0, 3.75)"

# ---------------------------------------------------------------------------
behaviour "after a cut, wheel steps and keys the game does not use change nothing"
# The movement after them shows the ring, so once it shows, the wheel steps
# and keys before it have been handled.
xdotool mouseup 3 click 4 click 5 click 4 key W S a F5 Escape space mousemove --window "$wid" 400 600
differs_from() {
    shot "$1"
    measure d diff "$keep/$1.ppm" "$keep/$2.ppm"
    seen="$d_count pixels differ, in ($d_left, $d_top)-($d_right, $d_bottom)"
    [ "$d_count" -gt 0 ]
}
poll "plain movement changed nothing on screen" differs_from ring cut
tip_row=$(row "$(calc "$root_bottom + 0.8 * ($root_top - $root_bottom)")")
root_col=$(col "$root_x")
holds "$d_right - $d_left <= 12 && $d_bottom - $d_top <= 12" ||
    fail "more than a ring changed: $seen"

behaviour "plain movement shows the ring at the tip of the nearest stem"
holds "($d_left + $d_right + 1) / 2 - $root_col <= 3 && $root_col - ($d_left + $d_right + 1) / 2 <= 3 &&
    ($d_top + $d_bottom + 1) / 2 - $tip_row <= 4 && $tip_row - ($d_top + $d_bottom + 1) / 2 <= 4" ||
    fail "the change is not around the root's tip at ($root_col, $tip_row): $seen"

behaviour "during a drag with the right button no ring shows"
xdotool mousedown 3 mousemove --window "$wid" 401 600
poll "the ring did not go" same_as right-drag cut
xdotool mouseup 3

# ---------------------------------------------------------------------------
# Where the root's stalk should be on screen for the current view; passes
# when the shot shows it there, or shows no plant when it lies out of view.
root_in_view() {
    shot "$1"
    plant_box "$1"
    local top bottom centre tolerance
    top=$(row "$root_top")
    bottom=$(row "$root_bottom")
    centre=$(col "$root_x")
    tolerance=$(slack)
    seen="plant pixels $a_count in ($a_left, $a_top)-($a_right, $a_bottom);"
    seen+=" the root expected in column $centre, rows $top to $bottom"
    if holds "$bottom < 0 || $top > 800 || $centre < 0 || $centre > 800"; then
        [ "$a_count" -eq 0 ]
        return
    fi
    [ "$a_count" -gt 0 ] &&
        holds "($a_left + $a_right + 1) / 2 - $centre <= $tolerance &&
            $centre - ($a_left + $a_right + 1) / 2 <= $tolerance &&
            $a_top - $top <= $tolerance && $top - $a_top <= $tolerance &&
            $a_bottom + 1 - $bottom <= $tolerance && $bottom - $a_bottom - 1 <= $tolerance"
}
# The world's edge on one side of the window: the backdrop's frame starts
# right at the window's edge, with no band of the black clear colour wider
# than the rim. The rim is the outer half texel of the backdrop, which the
# texture's clamping blends towards black.
at_edge() {
    local side=$2 start width expected texel
    shot "$1"
    measure e edges "$keep/$1.ppm" "$frame"
    black=$(eval echo "\$e_${side}_black")
    start=$(eval echo "\$e_${side}_frame_start")
    width=$(eval echo "\$e_${side}_frame_width")
    expected=$(calc "0.5 * 400 / $h")
    texel=$(calc "32 / 512 * 400 / $h")
    rim=$(calc "$texel / 2 + 1")
    seen="at the $side edge: $black black lines, the frame from line $start, $width wide"
    seen+=" (expected about $expected, after a rim of up to $rim)"
    holds "$black <= $rim && $start >= 0 && $start <= $rim &&
        $width >= $expected - $texel - 3 && $width <= $expected + 2"
}
# Every frame keeps the view inside the world before it draws, so the clear
# colour never shows on the way to the edge either.
reaches_edge() {
    at_edge "$1-edge" "$1" && return 0
    holds "$black <= $rim" || fail "the view went past the world's edge: $seen"
    return 1
}
# Leaves the pointer in a band until the view meets the world's edge there,
# then checks it stays there while the pointer rests in the band.
scroll_to_edge() {
    local side=$1 x=$2 y=$3
    behaviour "the pointer in the $side edge band scrolls the view that way until the world's $side edge meets the window's"
    xdotool mousemove --window "$wid" "$x" "$y"
    poll "the view did not reach the world's $side edge" reaches_edge "$side"
    for _ in 1 2 3; do
        sleep 0.2 # the view must stay put: there is nothing to wait for
        at_edge "$side-edge" "$side" || fail "the view went on past the world's edge: $seen"
    done
    xdotool mousemove --window "$wid" 400 400
    case $side in
        left) cx=-16 ;;
        right) cx=16 ;;
        top) cy=32 ;;
        bottom) cy=0 ;;
    esac
    clamp_view
    poll "the root is not where this view puts it" root_in_view "$side-view"
}
scroll_to_edge left 2 400
scroll_to_edge right 797 400
scroll_to_edge top 400 2
scroll_to_edge bottom 400 797

# ---------------------------------------------------------------------------
# The zoom keys go to the window as events of their own (XSendEvent), not
# through the server's keyboard: GLUT takes a release for auto-repeat, and
# drops it with the next press, when the key is down again by the time it
# handles the release, which a busy machine makes likely for a quick run of
# presses of one key.
press_keys() {
    xdotool key --window "$wid" --delay 20 "$@"
}
zoom() {
    local key=$1 times=$2 step keys=()
    step=$([ "$key" = w ] && echo 0.5 || echo -0.5)
    for _ in $(seq "$times"); do
        keys+=("$key")
    done
    press_keys "${keys[@]}"
    h=$(awk -v h="$h" -v s="$step" -v n="$times" 'BEGIN { h += s * n; if (h > 16) h = 16;
        if (h < 1) h = 1; print h }')
    clamp_view
}
root_length() { plant_box "$1" && echo $((a_bottom - a_top + 1)); }

behaviour "w zooms out: the plant covers less of the window"
length_before=$(root_length bottom-view)
zoom w 4
poll "the root is not where this view puts it" root_in_view zoomed-out
length_after=$(root_length zoomed-out)
[ "$length_after" -lt "$length_before" ] ||
    fail "the root is $length_after pixels long, $length_before before"
echo "root $length_before pixels long at half extent 10, $length_after at 12"

behaviour "fully zoomed out the whole world fits the window"
zoom w 10
whole_world() {
    local side
    for side in left right top bottom; do
        at_edge whole-world "$side" || return 1
    done
    root_in_view whole-world
}
poll "the world does not fill the window edge to edge" whole_world
length_out=$(root_length whole-world)

behaviour "s zooms in: the plant covers more of the window"
zoom s 26
# Zoomed in about the view's centre, the root is out of view below it;
# scrolling down brings it back, and the view stops at the world's bottom.
scroll_to_edge bottom 400 797
length_in=$(root_length bottom-view)
[ "$length_in" -gt "$length_out" ] ||
    fail "the root is $length_in pixels long, $length_out fully zoomed out"
echo "root $length_out pixels long fully zoomed out, $length_in at half extent 3"

# ---------------------------------------------------------------------------
behaviour "an attempt to resize the window leaves it at 800 by 800"
poll "the screen does not stand still" same_as before-resize bottom-view
measure r resize "$wid" 640 480
[ "$r_width" = 640 ] && [ "$r_height" = 480 ] ||
    fail "the X server did not take the request: it reported ${r_width}x${r_height}"
size_restored() {
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    seen="the window is ${WIDTH}x${HEIGHT}"
    [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 800 ]
}
poll "the size was not put back" size_restored
poll "the view changed with the resize" same_as after-resize before-resize
for _ in 1 2 3; do
    sleep 0.2 # the size must stay put: there is nothing to wait for
    size_restored || fail "the size did not hold: $seen"
done

# ---------------------------------------------------------------------------
# Zoomed in, the ring and the stalks are large enough to measure.
base_row=$(calc "$(row "$root_bottom")")
tip_row=$(row "$(calc "$root_bottom + 0.8 * ($root_top - $root_bottom)")")
top_row=$(row "$root_top")
ppu=$(calc "400 / $h") # pixels to a world unit

behaviour "plain movement shows the ring at the tip of the nearest stem, zoomed in"
xdotool mousedown 3 mousemove --window "$wid" 402 402
poll "a right drag does not hide the ring" differs_from ring-off after-resize
measure d diff "$keep/after-resize.ppm" "$keep/ring-off.ppm"
ring="ring $((d_right - d_left + 1))x$((d_bottom - d_top + 1)) pixels around"
ring+=" ($(calc "($d_left + $d_right + 1) / 2"), $(calc "($d_top + $d_bottom + 1) / 2"))"
expected_ring=$(calc "2 * 0.05 * $ppu")
holds "($d_left + $d_right + 1) / 2 - 400 <= 3 && 400 - ($d_left + $d_right + 1) / 2 <= 3 &&
    ($d_top + $d_bottom + 1) / 2 - $tip_row <= 6 && $tip_row - ($d_top + $d_bottom + 1) / 2 <= 6" ||
    fail "$ring, not around the root's tip at (400, $tip_row)"
holds "$d_right - $d_left + 1 >= 0.4 * $expected_ring && $d_right - $d_left + 1 <= $expected_ring + 3" ||
    fail "$ring: not twice the root's width ($expected_ring pixels) across"
echo "$ring; the root's tip at (400, $tip_row)"
# From here on the tip is where the ring showed it: the stalk image's ends
# may be softer than its middle.
ring_row=$(calc "($d_top + $d_bottom + 1) / 2")

behaviour "during a drag with the right button no ring shows, zoomed in"
plant_box ring-off
holds "$a_right - $a_left + 1 <= 0.05 * $ppu + 3" ||
    fail "more than the root's stalk is dark: ($a_left, $a_top)-($a_right, $a_bottom)"
xdotool mouseup 3 mousemove --window "$wid" 400 400
poll "the ring did not come back with plain movement" same_as ring-back after-resize

behaviour "a drag with the middle button marks the nearest stem as plain movement does"
xdotool mousedown 3 mousemove --window "$wid" 402 402
poll "a right drag does not hide the ring" same_as ring-off-again ring-off
# Pressed where the ring showed, moved and back: the view moves with the
# pointer and ends where it was, away from the world's right edge.
xdotool mouseup 3 mousemove --window "$wid" 400 400 mousedown 2 \
    mousemove --window "$wid" 401 400 mousemove --window "$wid" 400 400
poll "no ring during the drag" same_as middle-drag after-resize
xdotool mouseup 2

# ---------------------------------------------------------------------------
behaviour "a left click near the plant adds stems"
above_root() {
    shot "$1"
    measure a dark "$keep/$1.ppm" 3 3 797 "$(calc "$top_row - 4")"
    seen="$a_count plant pixels above the root's stalk"
    [ "$a_count" -ge 30 ]
}
xdotool mousemove --window "$wid" 400 "$(icalc "$tip_row")" click 1
poll "no new stems above the root" above_root clicked

behaviour "a right drag from the root's base cuts everything away but the root, zoomed in"
xdotool mousemove --window "$wid" 400 "$(icalc "$base_row - 3")" mousedown 3 \
    mousemove --window "$wid" 401 "$(icalc "$base_row - 4")"
poll "the screen is not the root alone" same_as cut-again ring-off
xdotool mouseup 3

# The ring sits on the tip and is twice the root's width across. Its sides
# just below the tip fall where nothing of the plant is: the root's stalk is
# half as wide, and the shoots leave the tip upwards. Counts the dark pixels
# there in a shot, given the root's width measured just above its base.
ring_sides() {
    measure s dark "$keep/$1.ppm" 0 "$(calc "$base_row - 12")" 800 "$(calc "$base_row - 2")"
    local width=$((s_right - s_left + 1))
    local centre lower=$ring_row upper
    centre=$(calc "($s_left + $s_right + 1) / 2")
    upper=$(calc "$ring_row + 0.5 * $width")
    measure l dark "$keep/$1.ppm" "$(calc "$centre - 0.95 * $width")" "$lower" \
        "$(calc "$centre - 0.6 * $width")" "$upper"
    measure r dark "$keep/$1.ppm" "$(calc "$centre + 0.6 * $width")" "$lower" \
        "$(calc "$centre + 0.95 * $width")" "$upper"
    ring_pixels=$((l_count + r_count))
    seen="root $width pixels wide; $ring_pixels dark pixels where the ring's sides would be"
}

behaviour "a left drag near the plant adds stems, and during it no ring shows"
ring_sides after-resize
[ "$ring_pixels" -ge 3 ] || fail "the ring around the lone root is not where it is looked for: $seen"
echo "around the lone root: $seen"
args=(mousemove --window "$wid" 400 "$(icalc "$base_row - 3")" mousedown 1)
for step in $(seq 10); do
    args+=(mousemove --window "$wid" $((400 + step % 2)) "$(icalc "$base_row - 3 - $step * 2")")
done
xdotool "${args[@]}"
poll "no new stems above the root" above_root left-drag
ring_sides left-drag
[ "$ring_pixels" -le 1 ] || fail "a ring shows: $seen"
echo "during the drag: $seen"

behaviour "after the drag, a right drag from the root's base cuts everything away but the root"
xdotool mouseup 1 mousemove --window "$wid" 400 "$(icalc "$base_row - 3")" mousedown 3 \
    mousemove --window "$wid" 401 "$(icalc "$base_row - 4")"
poll "the screen is not the root alone" same_as cut-after-drag ring-off
xdotool mouseup 3

behaviour "after the drags, plain movement shows the ring again"
xdotool mousemove --window "$wid" 400 400
poll "the ring did not come back" same_as ring-again after-resize

# ---------------------------------------------------------------------------
# The game's pictures folder is its own, named in the user-dirs.dirs of its
# XDG_CONFIG_HOME. The screen stands still (the root alone), so the photo,
# halved, must show what the window showed without the ring.
behaviour "p saves a photo of the view without the ring, 1600 by 1600, in the pictures folder"
pictures="$keep/play.pictures/The Vizidev"
press_keys p
photo_saved() {
    alive
    seen=$(tr -d '\r' <"$console" | grep 'Saved a photo' | tail -n 1)
    [ -n "$seen" ]
}
poll "no \"Saved a photo to\" line" photo_saved
photo_name=$(ls -A "$pictures" 2>/dev/null)
[[ "$photo_name" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}Z\.png$ ]] ||
    fail "the pictures folder holds \"$photo_name\", not one photo named by its time"
[ "$seen" = "Saved a photo to $pictures/$photo_name" ] || fail "the console says: $seen"
photo_info=$(identify -format '%m %wx%h %[Description]' "$pictures/$photo_name" 2>&1) ||
    fail "ImageMagick cannot read the photo: $photo_info"
[[ "$photo_info" =~ ^"PNG 1600x1600 A plant of 1 stem, grown in The Vizidev"$ ]] ||
    fail "the photo is: $photo_info"
convert "$pictures/$photo_name" -filter box -resize '800x800!' "$keep/photo-halved.ppm" ||
    fail "ImageMagick cannot decode the photo"
measure d diff "$keep/photo-halved.ppm" "$keep/ring-off.ppm"
echo "the photo, halved, differs from the window without the ring in $d_count pixels"
holds "$d_count <= 0.005 * 800 * 800" ||
    fail "the photo halved differs from the window in $d_count pixels, in ($d_left, $d_top)-($d_right, $d_bottom)"
poll "the window changed with the photo" same_as after-photo after-resize

behaviour "a file where the photos' folder should be: one console line, and play goes on"
mv "$pictures" "$keep/first-photos"
echo "not a folder" >"$pictures"
press_keys p
photo_refused() {
    alive
    seen=$(tr -d '\r' <"$console" | grep 'Cannot save the photo' | tail -n 1)
    [ -n "$seen" ]
}
poll "no console line about the photo" photo_refused
[ "$seen" = "Cannot save the photo in $pictures: making the folder: Not a directory." ] ||
    fail "the console says: $seen"
[ "$(cat "$pictures")" = "not a folder" ] || fail "the file in the folder's place changed"
xdotool mousedown 3 mousemove --window "$wid" 402 402
poll "a right drag does not hide the ring after the photo" same_as ring-off-after-photo ring-off
xdotool mouseup 3 mousemove --window "$wid" 400 400
poll "the ring did not come back after the photo" same_as ring-after-photo after-resize

# ---------------------------------------------------------------------------
behaviour "a drag with the middle button moves the view with the pointer"
xdotool mousemove --window "$wid" 300 400 mousedown 2 mousemove --window "$wid" 360 400 \
    mousemove --window "$wid" 420 400
cx=$(calc "$cx - 120 * $h / 400")
clamp_view
poll "the root did not move with the pointer" root_in_view middle-pan
xdotool mouseup 2

behaviour "dragged on with the middle button, the view stops at the world's left edge"
# Between the edge bands, so that edge scrolling plays no part.
for _ in $(seq "$(icalc "32 / $h + 1")"); do
    xdotool mousemove --window "$wid" 200 400 mousedown 2 mousemove --window "$wid" 400 400 \
        mousemove --window "$wid" 600 400 mouseup 2
done
poll "the view did not reach the world's left edge" reaches_edge left
cx=-16
clamp_view
poll "the root is not where this view puts it" root_in_view middle-pan-edge

# ---------------------------------------------------------------------------
behaviour "music plays from start-up"
track="$keep/play/res/audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3"
lame --decode --quiet "$track" "$keep/track.wav" || fail "lame cannot decode the music file"
measure t sound "$keep/track.wav"
growing_capture() {
    local size
    size=$(stat -c %s "$keep/music.raw" 2>/dev/null || echo 0)
    seen="the captured output stays at $size bytes"
    [ "$size" -gt "$capture_size" ]
}
capture_size=$(stat -c %s "$keep/music.raw" 2>/dev/null || echo 0)
poll "the captured output does not grow" growing_capture
measure c sound "$keep/music.raw"
seen="captured $c_seconds s, sound from $c_onset s, peak $c_peak;"
seen+=" the track has sound from $t_onset s, peak $t_peak"
echo "$seen"
holds "$c_seconds >= 2" || fail "too little output: $seen"
holds "$c_onset >= 0 && $c_peak >= 1000 && $c_peak * 4 >= $t_peak" || fail "silent: $seen"
holds "$c_onset <= $t_onset + 1.5" || fail "the music starts late: $seen"

# The output captured from now on, about the given seconds of it (16-bit
# stereo at 44100 Hz), once the capture has that much.
capture_from_now() {
    local from want name=$2
    sleep 0.5 # what the mixer had queued before the key
    from=$(stat -c %s "$keep/music.raw")
    want=$(icalc "$1 * 176400")
    capture_long_enough() {
        local size
        size=$(stat -c %s "$keep/music.raw")
        seen="the captured output has grown by $((size - from)) bytes"
        [ "$size" -ge $((from + want)) ]
    }
    poll "the captured output does not grow" capture_long_enough
    tail -c +$((from + 1)) "$keep/music.raw" | head -c $((want / 4 * 4)) >"$keep/$name.raw"
    measure m sound "$keep/$name.raw"
    seen="captured $m_seconds s, peak $m_peak"
}
behaviour "m mutes the music, and m again unmutes it"
press_keys m
capture_from_now 1 muted
holds "$m_peak == 0" || fail "sound while muted: $seen"
press_keys m
capture_from_now 2 unmuted
holds "$m_peak >= 1000" || fail "no sound after unmuting: $seen"
echo "unmuted: $seen"

# ---------------------------------------------------------------------------
behaviour "closing the window as a window manager does (WM_DELETE_WINDOW) ends the game promptly"
measure w close "$wid"
[ "$w_offered" = 1 ] || fail "the window does not take WM_DELETE_WINDOW"
deadline=5 wait_for_exit "WM_DELETE_WINDOW"
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status"
played_s=$(calc "($(now_ms) - $started_ms) / 1000")

# ---------------------------------------------------------------------------
gardens="$keep/play.data/vizidev/gardens"
# Usage: garden_stems FILE: its stems as the game reads them, or the failure.
garden_stems() {
    local line
    line=$("$garden_tool" check "$1") || fail "the garden does not load: $line"
    echo "${line##*stems=}"
}
behaviour "closing the window saved the garden, the root alone, in a file of its own"
[ "$(ls -A "$gardens" 2>/dev/null)" != "" ] || fail "no garden in $gardens"
garden_names=$(ls -A "$gardens")
[ "$(echo "$garden_names" | wc -l)" -eq 1 ] || fail "the gardens folder holds: $garden_names"
first_garden="$gardens/$garden_names"
[[ "$garden_names" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}Z\.garden$ ]] ||
    fail "the garden's file is named $garden_names, not by its start time"
[ "$(garden_stems "$first_garden")" = 1 ] || fail "the saved garden is not the root alone"

# The lone root, grown and cut back, stands still and never sways: continued,
# it must show pixel for pixel as it did in the first game at the same view,
# when it was shot with the right button held (no ring). A new plant's root
# would be growing, and another garden's root would have another length.
behaviour "c on the title page brings the garden back: the root stands exactly as it did"
start_game continue "$keep/play" XDG_DATA_HOME="$keep/play.data" SDL_AUDIODRIVER=dummy
find_window
wait_for_start_up
poll "the window does not show the title image" shows_page continue-title titlescreen
press_keys c
poll "c did not turn to the instructions page" shows_page continue-instructions instructions
xdotool click 1
cx=0
cy=10
h=10
xdotool mousemove --window "$wid" 400 400 mousedown 3 mousemove --window "$wid" 402 402
poll "the continued root does not stand as it did" same_as continued still
grep -q 'Cannot' "$console" && fail "a console line about the garden: $(grep Cannot "$console")"

behaviour "the continued garden grows on: a left drag buds it"
xdotool mouseup 3 mousemove --window "$wid" 400 646 mousedown 1
for step in $(seq 12); do
    xdotool mousemove --window "$wid" $((400 + (step % 3) * 2)) $((646 - step * 3))
    sleep 0.05 # the drag's pace: each movement buds the nearest stem
done
xdotool mouseup 1
grown_plant() {
    shot grown
    plant_box grown
    seen="$a_count plant pixels in ($a_left, $a_top)-($a_right, $a_bottom)"
    [ "$a_count" -ge 1500 ] && [ $((a_bottom - a_top)) -ge 80 ]
}
poll "the plant did not grow" grown_plant
before_count=$a_count
measure w close "$wid"
deadline=5 wait_for_exit "WM_DELETE_WINDOW"
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status"
[ "$(ls -A "$gardens")" = "$garden_names" ] || fail "the gardens folder holds: $(ls -A "$gardens")"
grown_stems=$(garden_stems "$first_garden")
echo "the grown garden: $grown_stems stems, $before_count plant pixels"
[ "$grown_stems" -gt 20 ] || fail "the grown garden was saved with $grown_stems stems"

# A bigger garden, done growing, in a folder of its own: its stems still
# sway, so continued it cannot show pixel for pixel as before, but it covers
# as much of the window in the same place. A new plant would be one stalk.
# These games have no XDG_DATA_HOME: their gardens are under the home
# folder's .local/share.
behaviour "a garden done growing, continued, shows as it did when the game ended"
settled="$keep/home/.local/share/vizidev/gardens"
mkdir -p "$settled"
"$garden_tool" grow "$settled/2026-01-01T00-00-00Z.garden" 300 7 >/dev/null ||
    fail "the garden tool could not write a garden"
# Plays it once with c, shoots it, and ends the game. Usage: play_settled NAME
play_settled() {
    start_game "$1" "$keep/play" -u XDG_DATA_HOME HOME="$keep/home" SDL_AUDIODRIVER=dummy
    find_window
    wait_for_start_up
    poll "the window does not show the title image" shows_page "$1-title" titlescreen
    press_keys c
    poll "c did not turn to the instructions page" shows_page "$1-instructions" instructions
    xdotool click 1
    poll "no plant on the playing screen" settled_shows "$1"
}
settled_shows() {
    shot "$1"
    measure s share "$keep/$1.ppm" "$backdrop"
    plant_box "$1"
    seen="$a_count plant pixels in ($a_left, $a_top)-($a_right, $a_bottom), backdrop $s_share"
    holds "$s_share > 0.3" && [ "$a_count" -ge 1000 ]
}
play_settled settled-first
first_count=$a_count first_left=$a_left first_top=$a_top first_right=$a_right
first_bottom=$a_bottom
measure w close "$wid"
deadline=5 wait_for_exit "WM_DELETE_WINDOW"
[ "$exit_status" -eq 0 ] || fail "exit status $exit_status"
play_settled settled-again
echo "first $first_count plant pixels in ($first_left, $first_top)-($first_right, $first_bottom);"\
    "continued $a_count in ($a_left, $a_top)-($a_right, $a_bottom)"
holds "$a_count >= 0.85 * $first_count && $a_count <= 1.15 * $first_count" ||
    fail "the continued plant covers $a_count pixels, $first_count before"
for edge in left top right bottom; do
    now=$(eval echo "\$a_$edge")
    was=$(eval echo "\$first_$edge")
    holds "$now - $was <= 40 && $was - $now <= 40" ||
        fail "the continued plant's $edge edge moved from $was to $now"
done
kill -TERM "$pid"
deadline=5 wait_for_exit "SIGTERM"
[ "$exit_status" -eq 143 ] || fail "exit status $exit_status, not 143"
[ "$(ls -A "$settled")" = 2026-01-01T00-00-00Z.garden ] ||
    fail "the settled garden's folder holds: $(ls -A "$settled")"
cp "$first_garden" "$keep/first-garden.copy"

behaviour "a click on the title page starts a new plant; SIGINT saves it beside the first garden"
start_game new-garden "$keep/play" XDG_DATA_HOME="$keep/play.data" SDL_AUDIODRIVER=dummy
find_window
wait_for_start_up
poll "the window does not show the title image" shows_page new-title titlescreen
xdotool mousemove --window "$wid" 400 400 click 1
poll "the click did not turn to the instructions page" shows_page new-instructions instructions
xdotool click 1
a_new_plant() {
    shot new-plant
    measure s share "$keep/new-plant.ppm" "$backdrop"
    plant_box new-plant
    seen="$a_count plant pixels in ($a_left, $a_top)-($a_right, $a_bottom); backdrop $s_share"
    holds "$s_share >= 0.85" && [ "$a_bottom" -ge 647 ] && [ "$a_bottom" -le 651 ] &&
        holds "$a_count < 0.25 * $before_count && $a_count < 0.1 * $first_count"
}
poll "the playing screen does not show a new plant" a_new_plant
kill -INT "$pid"
deadline=5 wait_for_exit "SIGINT"
[ "$exit_status" -eq 130 ] || fail "exit status $exit_status, not 130"
garden_names=$(ls -A "$gardens")
[ "$(echo "$garden_names" | wc -l)" -eq 2 ] || fail "the gardens folder holds: $garden_names"
cmp -s "$first_garden" "$keep/first-garden.copy" || fail "the first garden's file changed"
for name in $garden_names; do
    echo "$name: $(garden_stems "$gardens/$name") stems"
done

# ---------------------------------------------------------------------------
# The keys alone, with the pointer away from the window, so that only the
# keys move the ring. A root with nothing above it never buds by itself:
# what grows from it after a cut grew by a key.
behaviour "by keys alone: Enter held down turns the title page and no more; Enter again starts play"
xdotool mousemove 1270 1010
start_game keys "$keep/play" SDL_AUDIODRIVER=dummy
find_window
wait_for_start_up
poll "the window does not show the title image" shows_page keys-title titlescreen
# Held through the server's keyboard, which repeats it, for over a second.
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool keydown Return
sleep 1.5
xdotool keyup Return
poll "Enter did not turn to the instructions page" shows_page keys-instructions instructions
sleep 0.5 # the instructions page must stay: there is nothing to wait for
shows_page keys-instructions instructions || fail "the held Enter turned on past the instructions: $seen"
press_keys Return
poll "Enter did not start play" shows_backdrop

behaviour "by keys alone: Home and Enter bud the root"
keys_root_grows() {
    shot keys-growing
    plant_box keys-growing
    seen="plant pixels $a_count in ($a_left, $a_top)-($a_right, $a_bottom)"
    [ $((a_bottom - a_top)) -ge 18 ]
}
poll "the root did not grow" keys_root_grows
keys_branched() {
    press_keys Home Return
    shot keys-branched
    plant_box keys-branched
    seen="plant pixels $a_count in ($a_left, $a_top)-($a_right, $a_bottom)"
    # The ring on the root grows with its width: on a slow build, where the
    # plant has grown tall by the time a shot shows the branch, it reaches
    # below the root's base.
    [ $((a_right - a_left)) -gt 8 ] && [ "$a_bottom" -ge 647 ]
}
poll "the root did not branch under Home and Enter" keys_branched

# The ring stays on the root after the cut: a ring twice the root's width
# around its tip, a few pixels across.
keys_root_alone() {
    shot "$1"
    plant_box "$1"
    seen="plant pixels $a_count in ($a_left, $a_top)-($a_right, $a_bottom)"
    [ "$a_count" -gt 0 ] && [ $((a_right - a_left)) -le 10 ] && [ "$a_bottom" -ge 647 ] &&
        [ "$a_bottom" -le 651 ] && [ $((a_bottom - a_top)) -le 52 ]
}
behaviour "by keys alone: Home and Delete cut at the root, and the root stands alone and still"
press_keys Home Delete
poll "more than the root is left, or it does not stand still" settled keys_root_alone keys-cut
keys_root_top=$a_top

behaviour "by keys alone: Enter buds the lone root, and Up with Enter buds on above it"
# Above the lone root, which stands still: a bud of one short, thin shoot
# shows there with a couple of dozen pixels, however slow the build.
keys_above_to=$((keys_root_top - 4))
measure k dark "$keep/keys-cut.ppm" 3 3 797 "$keys_above_to"
keys_above_root() {
    shot "$1"
    measure a dark "$keep/$1.ppm" 3 3 797 "$keys_above_to"
    seen="$a_count plant pixels above the root, $k_count before Enter"
    [ "$a_count" -ge $((k_count + 8)) ]
}
press_keys Return
poll "Enter did not bud the lone root" keys_above_root keys-budded
keys_taller() {
    press_keys Up Return
    shot keys-taller
    plant_box keys-taller
    seen="plant pixels $a_count in ($a_left, $a_top)-($a_right, $a_bottom)"
    [ $((a_bottom - a_top)) -ge 120 ]
}
poll "Up and Enter did not grow the plant upwards" keys_taller

behaviour "by keys alone: Home and Delete cut it back to the root, and u puts the cut back"
shot keys-before-cut
press_keys Home Delete
poll "more than the root is left, or it does not stand still" settled keys_root_alone keys-cut-again
press_keys u
keys_restored() {
    shot keys-undone
    measure k kept "$keep/keys-before-cut.ppm" "$keep/keys-undone.ppm"
    seen="of the $k_count plant pixels before the cut, $k_kept ($k_share) are plant again"
    holds "$k_share >= 0.5"
}
poll "u did not put the cut back" keys_restored
echo "$seen"
kill -TERM "$pid"
deadline=5 wait_for_exit "SIGTERM"

# The base of the plant on screen, where the root stands: its columns.
base_centred() {
    shot "$1"
    measure b dark "$keep/$1.ppm" 300 636 500 652
    seen="dark pixels at the root's base in columns $b_left-$b_right"
    [ "$b_count" -gt 0 ] && centred_on_root "$b_left" "$b_right"
}
behaviour "with --reduced-motion, the pointer resting in the left edge band does not scroll the view"
start_game calm "$keep/play" SDL_AUDIODRIVER=dummy -- --reduced-motion
find_window
wait_for_start_up
poll "the window does not show the title image" shows_page calm-title titlescreen
press_keys Return
poll "Enter did not turn to the instructions page" shows_page calm-instructions instructions
press_keys space
poll "Space did not start play" shows_backdrop
poll "no plant at the root's place" base_centred calm-start
xdotool mousemove --window "$wid" 2 400
for _ in 1 2 3 4 5; do
    sleep 0.2 # the view must stay put: there is nothing to wait for
    base_centred calm-band || fail "the view scrolled: $seen"
done
kill -TERM "$pid"
deadline=5 wait_for_exit "SIGTERM"

# ---------------------------------------------------------------------------
behaviour "the X server going away (a logout) saves the garden as closing the window does"
main_display=$DISPLAY
main_xvfb=$xvfb
start_display  # a server of its own, ended under the game
lost_xvfb=$xvfb
xvfb=$main_xvfb
trap 'kill "$lost_xvfb" 2>/dev/null; session_cleanup' EXIT
start_game lost-display "$keep/play" SDL_AUDIODRIVER=dummy
find_window
wait_for_start_up
poll "the window does not show the title image" shows_page lost-title titlescreen
xdotool mousemove --window "$wid" 400 400 click 1
poll "the click did not turn to the instructions page" shows_page lost-instructions instructions
xdotool click 1
poll "the playing screen does not show a new plant" a_new_plant
kill "$lost_xvfb"
wait "$lost_xvfb" 2>/dev/null || true
export DISPLAY=$main_display
trap session_cleanup EXIT
deadline=10 wait_for_exit "its X server ended"
[ "$exit_status" -eq 1 ] || fail "exit status $exit_status, not 1"
grep -qx "The Vizidev lost its display; the garden is saved." "$keep/lost-display.stderr" ||
    fail "no line saying the display was lost: $(cat "$keep/lost-display.stderr")"
lost_names=$(ls -A "$keep/lost-display.data/vizidev/gardens" 2>/dev/null)
[[ "$lost_names" =~ ^[^[:space:]]+\.garden$ ]] || fail "the gardens folder holds: ${lost_names:-nothing}"
lost_stems=$(garden_stems "$keep/lost-display.data/vizidev/gardens/$lost_names")
[ "$lost_stems" -ge 1 ] || fail "the saved garden holds $lost_stems stems"
echo "$lost_names: $lost_stems stems"

# ---------------------------------------------------------------------------
# A new garden has no save of its own for 30 s of play: only the cut's own
# save, a moment after it, keeps it from a kill -9.
behaviour "a cut is on the disk within seconds: a kill -9 three seconds after it keeps the root alone"
start_game killed "$keep/play" XDG_DATA_HOME="$keep/killed.data" SDL_AUDIODRIVER=dummy
find_window
wait_for_start_up
poll "the window does not show the title image" shows_page killed-title titlescreen
xdotool mousemove --window "$wid" 400 400 click 1
poll "the click did not turn to the instructions page" shows_page killed-instructions instructions
xdotool click 1
grown_above_root() {
    shot "$1"
    plant_box "$1"
    seen="plant pixels $a_count in ($a_left, $a_top)-($a_right, $a_bottom)"
    [ $((a_right - a_left)) -gt 8 ]
}
grown_or_budded() {
    xdotool mousemove --window "$wid" 400 630 click 1
    grown_above_root "$1"
}
poll "the new plant did not branch, even when clicked" grown_or_budded killed-grown
xdotool mousemove --window "$wid" 400 646 mousedown 3 mousemove --window "$wid" 401 645 \
    mousemove --window "$wid" 400 644
# The root's length is its own: only its place and its thin stalk are known.
root_alone() {
    shot "$1"
    plant_box "$1"
    seen="plant pixels $a_count in ($a_left, $a_top)-($a_right, $a_bottom)"
    [ "$a_count" -gt 0 ] && [ $((a_right - a_left)) -le 4 ] && [ "$a_bottom" -ge 647 ] &&
        [ "$a_bottom" -le 651 ]
}
poll "more than the root's thin stalk is left" root_alone killed-cut
xdotool mouseup 3
sleep 3
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=
killed_names=$(ls -A "$keep/killed.data/vizidev/gardens" 2>/dev/null)
[[ "$killed_names" =~ ^[^[:space:]]+\.garden$ ]] ||
    fail "the gardens folder holds: ${killed_names:-nothing}"
killed_stems=$(garden_stems "$keep/killed.data/vizidev/gardens/$killed_names")
[ "$killed_stems" -eq 1 ] || fail "the garden kept holds $killed_stems stems, not the root alone"

# ---------------------------------------------------------------------------
# Without the music, what the disk driver captures is the snips alone.
behaviour "a cut snips at the cut and not before, and what it took falls away"
mkdir -p "$keep/snip"
cp -a "$keep/play/res" "$keep/snip/"
rm -f "$keep/snip/res/audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3"
start_game snip "$keep/snip" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$keep/snip.raw"
find_window
wait_for_start_up
poll "the window does not show the title image" shows_page snip-title titlescreen
xdotool mousemove --window "$wid" 400 400 click 1
poll "the click did not turn to the instructions page" shows_page snip-instructions instructions
xdotool click 1
poll "the playing screen does not show a new plant" a_new_plant
args=(mousemove --window "$wid" 400 646 mousedown 1)
for step in $(seq 15); do
    args+=(mousemove --window "$wid" $((400 + step % 3 - 1)) $((646 - step * 8)))
done
xdotool "${args[@]}" mouseup 1
a_branched_plant() {
    shot snip-grown
    plant_box snip-grown
    seen="$a_count plant pixels in ($a_left, $a_top)-($a_right, $a_bottom)"
    [ "$a_count" -ge 600 ] && [ $((a_bottom - a_top)) -ge 60 ] && [ $((a_right - a_left)) -ge 20 ]
}
poll "the plant did not branch under the left drag" a_branched_plant
# The output's bytes from one point (16-bit stereo at 44100 Hz, 176400 bytes
# a second), once it holds that many seconds more. Usage: capture_after FROM SECONDS NAME
capture_after() {
    local from=$1 want
    want=$(icalc "$2 * 176400")
    snip_captured() {
        local size
        size=$(stat -c %s "$keep/snip.raw" 2>/dev/null || echo 0)
        seen="the captured output holds $size bytes, $((from + want)) wanted"
        [ "$size" -ge $((from + want)) ]
    }
    poll "the captured output does not grow" snip_captured
    tail -c +$((from + 1)) "$keep/snip.raw" | head -c $((want / 4 * 4)) >"$keep/$3.raw"
    measure m sound "$keep/$3.raw"
}
capture_after 0 1 snip-start
first_cut_at=$(stat -c %s "$keep/snip.raw")
# The branch falls for 0.8 s: a shot right after the cut shows it; a busy
# machine may take that shot too late, and the cut is then undone and made
# again.
for attempt in 1 2 3; do
    # The plant grows by itself, and the more it has grown the faster: the
    # cut branch, which does not grow while it is away, is measured just
    # before the cut.
    shot snip-before-cut
    plant_box snip-before-cut
    before_cut=$a_count
    before_top=$a_top
    cut_at=$(stat -c %s "$keep/snip.raw")
    cut_ms=$(now_ms)
    xdotool mousemove --window "$wid" 400 646 mousedown 3 mousemove --window "$wid" 401 645 \
        mousemove --window "$wid" 400 644 mouseup 3
    shot snip-falling
    falling_ms=$(($(now_ms) - cut_ms))
    # The cut came between the two sizes: the events reach the game while
    # the output runs on, which on a busy machine takes a while.
    cut_done_at=$(stat -c %s "$keep/snip.raw")
    # In parentheses: a bare ">" in awk's printf would write to a file.
    sleep "$(calc "(1.5 - $falling_ms / 1000 > 0 ? 1.5 - $falling_ms / 1000 : 0)")"
    poll "1.5 s after the cut, more than the root's thin stalk is left" root_alone snip-fallen
    measure f diff "$keep/snip-falling.ppm" "$keep/snip-fallen.ppm"
    echo "shot $falling_ms ms after the cut: $f_count pixels differ from the root alone"
    [ "$f_count" -ge 200 ] && break
    [ "$falling_ms" -le 500 ] || [ "$attempt" = 3 ] &&
        fail "no falling branch on screen $falling_ms ms after the cut: $f_count pixels differ from the root alone"
    press_keys u
    poll "u did not bring the plant back" a_branched_plant
done
capture_after "$cut_at" "$(calc "($cut_done_at - $cut_at) / 176400 + 0.5")" snip-cut
seen="captured $m_seconds s from just before the cut to 0.5 s after it, sound from $m_onset s,"
seen+=" peak $m_peak"
echo "$seen"
holds "$m_peak >= 2000 && $m_onset >= 0" || fail "no snip at the cut: $seen"
head -c $((first_cut_at / 4 * 4)) "$keep/snip.raw" >"$keep/snip-before.raw"
measure m sound "$keep/snip-before.raw"
holds "$m_peak == 0" || fail "sound before the first cut: peak $m_peak"

# The plant grows on from where it was, so its picture after the undo holds
# the one before the cut, but for the sway, and more. A small plant is mostly
# thin stems, which sway off their pixels of before: half of them must be
# plant again (the root alone, with nothing put back, keeps a few percent).
behaviour "u puts the cut branch back: the plant shows at least all it showed before the cut"
press_keys u
a_restored_plant() {
    shot snip-undone
    measure k kept "$keep/snip-before-cut.ppm" "$keep/snip-undone.ppm"
    seen="of the $k_count plant pixels before the cut, $k_kept ($k_share) are plant again"
    holds "$k_share >= 0.5"
}
poll "the plant is not back as it was" a_restored_plant
echo "$seen"

behaviour "m silences the snip"
press_keys m
sleep 0.5 # what the mixer had queued before the key
muted_at=$(stat -c %s "$keep/snip.raw")
xdotool mousemove --window "$wid" 400 646 mousedown 3 mousemove --window "$wid" 401 645 \
    mousemove --window "$wid" 400 644 mouseup 3
poll "more than the root's thin stalk is left" root_alone snip-muted
# The cut has been made: the output up to half a second after now.
muted_done_at=$(stat -c %s "$keep/snip.raw")
capture_after "$muted_at" "$(calc "($muted_done_at - $muted_at) / 176400 + 0.5")" snip-muted
holds "$m_peak == 0" || fail "a snip while muted: peak $m_peak"
kill -TERM "$pid"
wait_for_exit "SIGTERM"

# ---------------------------------------------------------------------------
behaviour "a title image of garbage and no music: start-up says so, and the game plays on in silence"
mkdir -p "$keep/damaged"
prepare_res "$keep/damaged"
rm -f "$keep/damaged/res/images/titlescreen.tga" \
    "$keep/damaged/res/audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3"
for _ in $(seq 100); do echo "this is not a picture"; done >"$keep/damaged/res/images/titlescreen.tga"
start_game damaged "$keep/damaged" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$keep/damaged.raw"
find_window
wait_for_start_up
grep -q '^Loading texture ./res/images/titlescreen.tga\.\.\.cannot read\.$' "$console" ||
    fail "no \"cannot read.\" for the garbage title image"
[ "$(grep -c 'cannot read\.' "$console")" = 1 ] || fail "another image failed to load"
grep -q '^Loading sounds\.\.\.done\.$' "$console" || fail "no \"Loading sounds...done.\""
# The lost image's page is its quad, untextured: white from edge to edge.
white_page() {
    shot damaged-title
    measure w share "$keep/damaged-title.ppm" ffffff
    measure d dark "$keep/damaged-title.ppm"
    seen="white covers $w_share of the window, $d_count dark pixels"
    holds "$w_share >= 0.99 && $d_count == 0"
}
poll "the title page is not plain white" white_page
xdotool mousemove --window "$wid" 400 400 click 1 click 1
plant_shows() {
    shot damaged-playing
    plant_box damaged-playing
    seen="$a_count dark pixels"
    [ "$a_count" -gt 0 ]
}
poll "the playing screen shows no plant" plant_shows
captured_second() {
    local size
    size=$(stat -c %s "$keep/damaged.raw" 2>/dev/null || echo 0)
    seen="$size bytes captured"
    [ "$size" -ge $((44100 * 4)) ]
}
poll "the sound output did not run" captured_second
measure q sound "$keep/damaged.raw"
[ "$q_peak" -eq 0 ] || fail "sound without the music file: peak $q_peak"
kill -TERM "$pid"
wait_for_exit "SIGTERM"

# ---------------------------------------------------------------------------
mkdir -p "$keep/shipped"
prepare_res "$keep/shipped"
for signal in INT TERM HUP; do
    behaviour "SIG$signal ends the game promptly, with the shipped res/ on the console"
    start_game "sig$signal" "$keep/shipped" SDL_AUDIODRIVER=dummy
    find_window
    wait_for_start_up
    check_start_up_lines "$keep/shipped"
    kill "-$signal" "$pid"
    deadline=5 wait_for_exit "SIG$signal"
    expected_status=$((128 + $(kill -l "$signal")))
    [ "$exit_status" -eq "$expected_status" ] ||
        fail "exit status $exit_status, not $expected_status"
    [ ! -e "$keep/sig$signal.data" ] || fail "a garden was saved though none was begun"
done

pass "played for $played_s s: pages, growth, buds, cuts, ring, zoom, edge scrolling, window size, photos, the middle drag, music, mute, five ways to end, the garden kept, a cut's snip, fall and undo, the keys alone and reduced motion"
