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
IFS=x read -r width height <<<"$size"

# The picture is what is not black: the sky never is.
box=$(convert "$E2E_DIR/maximised.png" -fuzz 1% -format '%@' info:)
IFS='x+' read -r pic_w pic_h pic_x pic_y <<<"$box"
awk -v w="$pic_w" -v h="$pic_h" 'BEGIN { exit !(w * 3 >= h * 4 - 6 && w * 3 <= h * 4 + 6) }' ||
    fail "the picture $box in a ${size} window is not 4:3"
[ "$pic_w" -ge $((width - 1)) ] || [ "$pic_h" -ge $((height - 1)) ] ||
    fail "the picture $box does not fill the ${size} window either way"
right=$((width - pic_x - pic_w))
bottom=$((height - pic_y - pic_h))
[ $((pic_x - right)) -le 1 ] && [ $((right - pic_x)) -le 1 ] &&
    [ $((pic_y - bottom)) -le 1 ] && [ $((bottom - pic_y)) -le 1 ] ||
    fail "the picture $box is not centred in the ${size} window"

convert "$E2E_DIR/maximised.png" -crop "$box" +repage -resize '640x480!' "$E2E_DIR/shown.png"
difference=$(compare -metric RMSE "$E2E_DIR/shown.png" "$E2E_DIR/window.png" null: 2>&1 |
    sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
awk -v d="$difference" 'BEGIN { exit !(d < 0.04) }' ||
    fail "the maximised picture differs from the window's by $difference"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
pass "in a $size window the picture is $box, differing by $difference"
