# Sourced by the scripts that need an X display of their own.
#
# start_private_display: starts Xvfb, exports DISPLAY and sets xvfb to the
# server's pid, which the caller ends. -displayfd lets the server pick a free
# display number itself, so several runs on one machine never share or fight
# over a display; -noreset keeps it from resetting (and refusing connections)
# whenever its last client leaves, as happens between test processes.
start_private_display() {
    local fifo number
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    xvfb=$!
    if ! read -r -t 20 number <"$fifo"; then
        rm -f "$fifo"
        echo "Xvfb did not start" >&2
        return 1
    fi
    rm -f "$fifo"
    export DISPLAY=":$number"
}
