# A Wayland desktop running the game through XWayland, as GNOME and KDE do: weston with XWayland,
# nested in the test's Xvfb display, whose input reaches the game through weston. A maximised
# window keeps its size and shows the picture scaled to fit between black bars, as under an X
# window manager, and the game still takes keys and ends with Esc.
source "$(dirname "$0")/lib.sh"

OUTER_DISPLAY=$DISPLAY

# weston, with a runtime folder of its own; its XWayland takes the first free display number,
# which its log names once an X client may connect.
runtime="$E2E_DIR/runtime"
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR="$runtime" weston --backend=x11-backend.so --use-pixman --xwayland \
    --width=1600 --height=1000 --socket=skerrow-e2e --log="$E2E_DIR/weston.log" &
# cleanup ends the compositor as it ends a window manager; XWayland ends with it.
WM_PID=$!
wait_for 'grep -q "xserver listening on display" "$E2E_DIR/weston.log"' 20 ||
    fail "weston did not start XWayland: $(tail -n 5 "$E2E_DIR/weston.log")"
xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_DIR/weston.log" | head -n 1)

# From here the test looks at the game on XWayland; input goes in through the outer display.
export DISPLAY=$xwayland
game_copy
game_start SDL_AUDIODRIVER=dummy -- --windowed
wait_for '[ -n "$(game_window)" ]' 30 || fail "the game window did not open on XWayland"
GAME_WINDOW=$(game_window)
shot() {
    xwd -silent -id "$GAME_WINDOW" | convert xwd:- "$E2E_DIR/$1.png" || fail "no picture $1"
}
wait_for '[ "$(game_geometry)" = 640x480 ]' 10 || fail "the window opened at $(game_geometry)"
sleep 1
shot window

wmctrl -i -r "$GAME_WINDOW" -b add,maximized_vert,maximized_horz || fail "wmctrl could not maximise"
wait_for '[ "$(game_geometry)" != 640x480 ]' 10 || fail "weston did not maximise the window"
sleep 2
size=$(game_geometry)
[ "$size" != 640x480 ] || fail "the maximised window went back to 640x480"
xprop -id "$GAME_WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ ||
    fail "the window is not maximised: $(xprop -id "$GAME_WINDOW" _NET_WM_STATE)"
shot maximised
IFS=x read -r width height <<<"$size"
check_scaled_picture "$E2E_DIR/maximised.png" "$E2E_DIR/window.png"

# Keys reach the game through the compositor, once a click has given it the focus: Space
# starts a run, Esc ends the game. weston's output lies in the outer display's corner; the
# pointer enters it from outside, or weston takes no notice of it.
IFS=, read -r x y < <(xdotool getwindowgeometry "$GAME_WINDOW" | sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p')
DISPLAY=$OUTER_DISPLAY xdotool mousemove 1800 1050
sleep 0.3
DISPLAY=$OUTER_DISPLAY xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
sleep 0.5
DISPLAY=$OUTER_DISPLAY xdotool keydown space
sleep 0.2
DISPLAY=$OUTER_DISPLAY xdotool keyup space
wait_log '^Init Game Vars$' 10 || fail "Space did not reach the game"
DISPLAY=$OUTER_DISPLAY xdotool keydown Escape
wait_exit 10
DISPLAY=$OUTER_DISPLAY xdotool keyup Escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
pass "maximised to $size, the picture $PICTURE_BOX, differing by $PICTURE_DIFFERENCE"
