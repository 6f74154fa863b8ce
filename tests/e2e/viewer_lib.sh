# Shared steps of the viewers' end-to-end tests, on top of lib.sh: a viewer started from the
# test's own folder (not the viewer's), its window found by title, screenshots compared.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Starts the viewer: the program and its arguments. Standard output goes to log.
viewer_start() {
    (cd "$E2E_DIR" && exec ${SKERROW_RUNNER:-} "$@" >"$E2E_DIR/log" 2>"$E2E_DIR/stderr") &
    GAME_PID=$!
}

# Waits for the viewer's window titled exactly $1 and focuses it.
wait_viewer_window() {
    local title=$1
    wait_for "[ -n \"\$(xdotool search --onlyvisible --name '^$title\$' 2>/dev/null)\" ]" 20 ||
        fail "no window titled '$title'"
    GAME_WINDOW=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
    focus_game
    # A few frames for the first picture.
    sleep 0.5
}

# Saves the viewer's window as $E2E_DIR/$1.png.
shot() {
    sleep 0.3
    import -window "$GAME_WINDOW" "$E2E_DIR/$1.png" || fail "no screenshot $1"
}

# How many pixels differ between region $2 of shot $1 and region $4 of shot $3 (WxH+X+Y each).
pixels_differing() {
    convert "$E2E_DIR/$1.png" -crop "$2" +repage "$E2E_DIR/crop-a.png"
    convert "$E2E_DIR/$3.png" -crop "$4" +repage "$E2E_DIR/crop-b.png"
    compare -metric AE -fuzz 3% "$E2E_DIR/crop-a.png" "$E2E_DIR/crop-b.png" null: 2>&1 | cut -d' ' -f1
}

# Works the steps given on standard input, one a line: a key to press, the name of the shot then
# taken, the earlier shot to compare it with over region $1, how many pixels must differ there
# (">N" or "<N"), and the words of the failure.
key_steps() {
    local region=$1 key name other want message n
    while read -r key name other want message <&3; do
        press_key "$key"
        shot "$name"
        n=$(pixels_differing "$other" "$region" "$name" "$region")
        if [ "${want:0:1}" = ">" ]; then
            [ "$n" -gt "${want:1}" ] || fail "$message ($n pixels differ)"
        else
            [ "$n" -lt "${want:1}" ] || fail "$message ($n pixels differ)"
        fi
    done 3<&0 </dev/null
}

# Drags with the left button from window point ($1, $2) to ($3, $4) in a few steps.
drag() {
    local x0=$1 y0=$2 x1=$3 y1=$4 i
    pointer_to "$x0" "$y0"
    sleep 0.1
    xdotool mousedown 1
    for i in 1 2 3 4; do
        sleep 0.05
        pointer_to $((x0 + (x1 - x0) * i / 4)) $((y0 + (y1 - y0) * i / 4))
    done
    sleep 0.1
    xdotool mouseup 1
}

# Closes the window as a window manager's close button does (WM_DELETE_WINDOW); sets GAME_STATUS.
close_with_window_manager() {
    wmctrl -i -c "$GAME_WINDOW" || fail "wmctrl could not ask to close"
    wait_exit 10
}

# The viewer $1 refuses the file $3 when started as a person would, without options: status 1,
# one line on standard error naming the file and holding $4, nothing on standard output, and no
# window created at all. A first run of --png on the good file $2 shows that xev is listening.
# Run it before any window manager: one that has gone leaves a stale check window behind on the
# root, which trips GLFW's own error handling.
#   expect_refused VIEWER GOOD_FILE BAD_FILE MESSAGE
expect_refused() {
    local viewer=$1 good=$2 bad=$3 message=$4 xev_pid seen
    xev -root -event substructure >"$E2E_DIR/xev" 2>&1 &
    xev_pid=$!
    wait_for '"$viewer" --png "$E2E_DIR/control.png" "$good" >/dev/null 2>&1 &&
              grep -q CreateNotify "$E2E_DIR/xev"' 10 || fail "xev sees no window created"
    seen=$(grep -c CreateNotify "$E2E_DIR/xev")
    viewer_start "$viewer" "$bad"
    wait_exit 10
    sleep 0.2
    kill "$xev_pid"
    wait "$xev_pid" 2>/dev/null
    [ "$GAME_STATUS" = 1 ] || fail "status $GAME_STATUS for $bad"
    [ "$(wc -l <"$E2E_DIR/stderr")" = 1 ] || fail "not one line on standard error: $(cat "$E2E_DIR/stderr")"
    grep -qF "$bad" "$E2E_DIR/stderr" || fail "the message does not name $bad: $(cat "$E2E_DIR/stderr")"
    grep -qF "$message" "$E2E_DIR/stderr" || fail "no '$message' in: $(cat "$E2E_DIR/stderr")"
    [ -s "$E2E_DIR/log" ] && fail "standard output for $bad: $(head -n 3 "$E2E_DIR/log")"
    [ "$(grep -c CreateNotify "$E2E_DIR/xev")" = "$seen" ] || fail "$bad got a window"
}
