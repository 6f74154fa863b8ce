# A window that the window manager maximises (openbox, on a screen larger than the game) shows
# the same picture scaled to fit, centred between black bars, with its shape kept.
source "$(dirname "$0")/lib.sh"

game_copy
start_window_manager
game_start -- --windowed
wait_game_window
xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null
sleep 1
import -window "$GAME_WINDOW" "$E2E_DIR/window.png" || fail "no window picture"
[ "$(identify -format '%wx%h' "$E2E_DIR/window.png")" = 640x480 ] || fail "the window is not 640x480"

wmctrl -i -r "$GAME_WINDOW" -b add,maximized_vert,maximized_horz || fail "wmctrl could not maximise"
wait_for '[ "$(game_geometry)" != 640x480 ]' 5 || fail "the window manager did not maximise the window"
sleep 1
size=$(game_geometry)
import -window "$GAME_WINDOW" "$E2E_DIR/maximised.png" || fail "no maximised picture"
check_scaled_picture "$E2E_DIR/maximised.png" "$E2E_DIR/window.png"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
pass "in a $size window the picture is $PICTURE_BOX, differing by $PICTURE_DIFFERENCE"
