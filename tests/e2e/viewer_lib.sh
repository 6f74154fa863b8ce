# Shared steps of the viewers' end-to-end tests, on top of lib.sh: a viewer started from the
# test's own folder (not the viewer's), its window found by title, screenshots compared.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

WM_PID=""
trap 'if [ -n "$WM_PID" ]; then kill "$WM_PID" 2>/dev/null; fi; cleanup' EXIT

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

# Starts openbox and waits until it manages the screen.
start_window_manager() {
    openbox --sm-disable >/dev/null 2>&1 &
    WM_PID=$!
    wait_for 'wmctrl -m' 10 || fail "openbox did not start"
}

# Closes the window as a window manager's close button does (WM_DELETE_WINDOW); sets GAME_STATUS.
close_with_window_manager() {
    wmctrl -i -c "$GAME_WINDOW" || fail "wmctrl could not ask to close"
    wait_exit 10
}
