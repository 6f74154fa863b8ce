# Full screen under a window manager (openbox gives the game the focus), with the pointer moved
# quickly, in bursts, and far beyond the edges: frames keep coming, the pointer stays usable,
# and Esc still ends the game. The screen's size comes from SKERROW_XVFB_SCREEN; on one larger
# than 640 x 480 the pointer also strays onto the bars beside the picture.
source "$(dirname "$0")/lib.sh"

# Frames are counted by the play screen's debug lines, about 30 a second. A game caught in its
# own pointer events draws none at all, while a loaded machine can slow the software renderer to
# a handful a second: frames still coming is what is checked, the rate is only reported.
FRAMES_FLOOR=3
frames_in() {
    local before after
    before=$(angle_lines)
    sleep "$1"
    after=$(angle_lines)
    echo $((after - before))
}

game_copy
start_window_manager
game_start -- --fullscreen
wait_game_window
xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null
press_key space
wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
wait_for '[ "$(angle_lines)" -gt 10 ]' 10 || fail "no play frames"

read -r width height < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
[ -n "$width" ] || fail "no screen size"

# Two quick moves, then ten 10 ms apart, then sweeps past every edge and corner.
xdotool mousemove 100 100
xdotool mousemove 500 400
for i in $(seq 1 10); do
    xdotool mousemove $((i * width / 11)) $((i * height / 11))
    sleep 0.01
done
for point in "0 0" "$((width - 1)) 0" "$((width - 1)) $((height - 1))" "0 $((height - 1))" \
    "-50 $((height / 2))" "$((width + 50)) $((height / 2))" "$((width / 2)) -50" \
    "$((width / 2)) $((height + 50))"; do
    # shellcheck disable=SC2086
    xdotool mousemove -- $point
done
xdotool mousemove_relative -- 3000 3000 mousemove_relative -- -6000 -6000

during=$(frames_in 1)
[ "$during" -ge "$FRAMES_FLOOR" ] || fail "only $during frames in the second after the moves"
# Moving on afterwards still reaches the game, and the frames go on.
for i in $(seq 1 20); do
    xdotool mousemove $((RANDOM % width)) $((RANDOM % height))
done
after=$(frames_in 1)
[ "$after" -ge "$FRAMES_FLOOR" ] || fail "only $after frames in the second after more moves"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
pass "${width}x${height}: $during and $after frames a second around the moves"
