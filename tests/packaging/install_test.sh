#!/usr/bin/env bash
# Installs the game into a scratch DESTDIR and starts it as the menu entry
# does, from a folder with no res/: the installed images and music must be the
# source tree's, every image in res/images must load with its size, and the
# window must open. Then the installed tree, moved elsewhere and started
# through a link, must still find its data; without its data folder the
# launcher must say so.
# Usage: install_test.sh build-folder source-folder
set -u
build=$1
src=$2
. "$src/tests/support/game_session.sh"

root=$out/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$out/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$out/install.log")"
# The manifest names files without DESTDIR; each must have gone below it.
while read -r file || [ -n "$file" ]; do
    [ -f "$root$file" ] || fail "$file was not installed below DESTDIR"
done <"$build/install_manifest.txt"

games=$root/usr/games
data=$root/usr/share/games/vizidev
program=$root/usr/libexec/vizidev/vizidev
[ -x "$games/vizidev" ] || fail "no launcher at usr/games/vizidev"
[ -x "$program" ] || fail "no program at usr/libexec/vizidev/vizidev"

# Every image, track and icon in the source tree is installed as it is.
# Usage: same_tree source-folder installed-folder globs...
same_tree() {
    local from=$1 to=$2 file
    shift 2
    [ -d "$from" ] || return 0
    for pattern in "$@"; do
        while IFS= read -r -d '' file; do
            cmp -s "$from/$file" "$to/$file" || fail "$to/$file is not a copy of $from/$file"
        done < <(cd "$from" && find . -type f -name "$pattern" -print0)
    done
}
same_tree "$src/res" "$data/res" '*.tga' '*.mp3'
same_tree "$src/packaging/icons/hicolor" "$root/usr/share/icons/hicolor" '*.png'

# The command the menu entry runs.
entries=("$root"/usr/share/applications/*.desktop)
[ ${#entries[@]} -eq 1 ] && [ -f "${entries[0]}" ] || fail "not one menu entry: ${entries[*]}"
exec_line=$(sed -n 's/^Exec=//p' "${entries[0]}")
[ "$(PATH=$games command -v "${exec_line%% *}")" = "$games/vizidev" ] ||
    fail "the menu entry runs '$exec_line', not the installed launcher"

# What start-up must print for each image: its size when res/ in the source
# tree holds it (the game uploads every image as four bytes a pixel), else
# that it cannot be read.
expected=$out/expected
: >"$expected"
for name in background2 titlescreen instructions selector vizidevStalk_green circle_black; do
    image=$src/res/images/$name.tga
    if [ -f "$image" ]; then
        read -r width height < <(od -An -tu2 --endian=little -j12 -N4 "$image")
        outcome="${width}x${height}:4"
    else
        outcome="cannot read."
    fi
    echo "Loading texture ./res/images/$name.tga...$outcome" >>"$expected"
done

start_display

# Starts the game with the given command from a folder of its own, waits for
# start-up to load everything and for the window, and checks that the game
# runs from the data folder, with no shell left in between.
# Usage: check_start name data-folder program command...
check_start() {
    local name=$1 want_data=$2 want_program=$3
    shift 3
    mkdir -p "$out/$name"
    (cd "$out/$name" && export XDG_DATA_HOME="$out/$name/data" && exec "$@") >"$out/stdout" 2>&1 &
    pid=$!
    for _ in $(seq 600); do
        grep -q 'Loading sounds' "$out/stdout" && break
        alive "during start-up ($name)"
        sleep 0.1
    done
    grep -q 'Loading sounds' "$out/stdout" || fail "$name: start-up did not reach the sounds in 60 s"
    grep '^Loading texture' "$out/stdout" >"$out/textures"
    diff "$expected" "$out/textures" >"$out/diff" || fail "$name: texture lines differ: $(cat "$out/diff")"
    find_window
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 800 ] || fail "$name: window is ${WIDTH}x${HEIGHT}"
    [ "$(readlink "/proc/$pid/cwd")" = "$(readlink -f "$want_data")" ] ||
        fail "$name: the game runs in $(readlink "/proc/$pid/cwd"), not $want_data"
    [ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$want_program")" ] ||
        fail "$name: process $pid is $(readlink "/proc/$pid/exe"), not the game"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
    echo "$name: $(tr '\n' ' ' <"$out/textures")"
}

# Split into words as a desktop would; the entry has no field codes.
# shellcheck disable=SC2086
check_start from-menu "$data" "$program" env PATH="$games:$PATH" $exec_line

# Moved to another prefix and started through a link from a folder on the PATH.
mkdir -p "$out/moved game/opt" "$out/links"
mv "$root/usr" "$out/moved game/opt/vizidev"
ln -s "$out/moved game/opt/vizidev/games/vizidev" "$out/links/vizidev"
moved="$out/moved game/opt/vizidev"
check_start moved "$moved/share/games/vizidev" "$moved/libexec/vizidev/vizidev" \
    env PATH="$out/links:$PATH" vizidev

rm -rf "$moved/share/games/vizidev"
if XDG_DATA_HOME="$out/data" "$moved/games/vizidev" >"$out/stdout" 2>&1; then
    fail "the launcher succeeded without its data folder"
fi
grep -q "data folder .* is missing" "$out/stdout" || fail "no clear message without the data folder"
echo "without its data folder: $(cat "$out/stdout")"
