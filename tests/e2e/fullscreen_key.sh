# F11 and Alt+Enter switch between the window and full screen at any time, under openbox on a
# screen larger than the game (SKERROW_XVFB_SCREEN): full screen takes the screen's own size
# and shows the picture scaled between black bars; the window comes back at its size and place.
# During play the run goes on through the switches, unpaused. Started full screen, the window
# the switch gives is the picture's size.
source "$(dirname "$0")/lib.sh"

read -r width height < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')

fullscreen_state() {
    xprop -id "$GAME_WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
}

# "WIDTHxHEIGHT+X+Y" of the game window.
place() {
    xdotool getwindowgeometry "$GAME_WINDOW" |
        awk '/Position:/ { split($2, p, ","); x = p[1]; y = p[2] } /Geometry:/ { g = $2 }
             END { print g "+" x "+" y }'
}

# Switches with the keys $1 and waits for full screen ($2 = on) or the window ($2 = off).
switch_with() {
    xdotool key "$1"
    if [ "$2" = on ]; then
        wait_for 'fullscreen_state && [ "$(game_geometry)" = "${width}x${height}" ]' 10 ||
            fail "$1 did not switch to full screen: $(game_geometry), $(xprop -id "$GAME_WINDOW" _NET_WM_STATE)"
    else
        wait_for '! fullscreen_state && [ "$(game_geometry)" = 640x480 ]' 10 ||
            fail "$1 did not switch back to the window: $(game_geometry)"
    fi
}

game_copy
start_window_manager
game_start -- --windowed
wait_game_window
xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null
xdotool windowmove --sync "$GAME_WINDOW" 100 80
sleep 0.5
before=$(place)
[ "${before%%+*}" = 640x480 ] || fail "the window opened at $before"
import -window "$GAME_WINDOW" "$E2E_DIR/window.png" || fail "no window picture"

switch_with F11 on
# The picture keeps its shape, scaled into the middle of the screen between black bars.
sleep 1
screenshot "$E2E_DIR/full.png"
check_scaled_picture "$E2E_DIR/full.png" "$E2E_DIR/window.png"
switch_with F11 off
[ "$(place)" = "$before" ] || fail "the window came back at $(place), not at $before"

# During play, with Alt+Enter: the frames go on, and nothing pauses.
press_key space
wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
switch_with alt+Return on
frames=$(angle_lines)
wait_for '[ "$(angle_lines)" -gt $((frames + 15)) ]' 10 || fail "no frames in full screen"
switch_with alt+Return off
frames=$(angle_lines)
wait_for '[ "$(angle_lines)" -gt $((frames + 15)) ]' 10 || fail "no frames back in the window"
[ "$(place)" = "$before" ] || fail "the window came back at $(place), not at $before"
game_log | grep -q '^Paused$' && fail "a switch paused the game"
quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"

# Started full screen: the switch gives a window of the picture's size, on the screen.
game_start -- --fullscreen
wait_game_window
xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null
fullscreen_state || fail "--fullscreen is not full screen"
switch_with F11 off
IFS='x+' read -r _ _ x y <<<"$(place)"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + 640)) -le "$width" ] && [ $((y + 480)) -le "$height" ] ||
    fail "the window is at $(place), off the ${width}x${height} screen"
switch_with F11 on
quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
pass "window $before, full screen picture $PICTURE_BOX ($PICTURE_DIFFERENCE)"
