# A window resized to 32767 x 32767, X's largest, during a run in flight: the game asks for no
# more than its GL context can draw (its window's largest size), so the frames go on at that size
# and the run's best is stored when the game ends. Each frame there takes llvmpipe a second or
# two and the window's buffers some 2 GB.
#   huge_window.sh wm    under openbox, which keeps the window within the largest size; Esc ends
#   huge_window.sh bare  without a window manager, where the X server takes any size and the game
#                        asks the window back; SIGTERM ends
source "$(dirname "$0")/lib.sh"

mode=$1
best=$E2E_DIR/data/skerrow/best

# The window's largest size as it asks the window manager for it: "WIDTHxHEIGHT".
largest_size() {
    xprop -id "$GAME_WINDOW" WM_NORMAL_HINTS |
        sed -n 's/.*program specified maximum size: \([0-9]*\) by \([0-9]*\).*/\1x\2/p'
}

game_copy
[ "$mode" = wm ] && start_window_manager
game_start SDL_AUDIODRIVER=dummy -- --windowed
wait_game_window
[ "$mode" = wm ] && xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null
largest=$(largest_size)
IFS=x read -r largest_w largest_h <<<"$largest"
[ -n "$largest_w" ] && [ "$largest_w" -ge 640 ] && [ "$largest_w" -lt 32767 ] &&
    [ "$largest_h" -ge 480 ] && [ "$largest_h" -lt 32767 ] ||
    fail "the window's largest size is '$largest'"

press_key space
wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
wait_for circling 15 || fail "planet 0 did not catch the satellite"
launch_towards 320 0
# A second of flight at the game's own size: the run has climbed.
sleep 1
xdotool windowsize "$GAME_WINDOW" 32767 32767
wait_for '[ "$(game_geometry)" = "$largest" ]' 30 ||
    fail "resized to 32767x32767, the window is $(game_geometry), not $largest"
frames=$(angle_lines)
wait_for "[ \$(angle_lines) -ge $((frames + 3)) ]" 60 || fail "no frames at $largest"

case $mode in
wm) quit_with_escape ;;
bare)
    kill -TERM "$GAME_PID"
    wait_exit 30
    ;;
*) fail "unknown mode $mode" ;;
esac
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
grep -Eqx '[0-9]+\.[0-9]' "$best" && awk '{ exit !($1 > 0) }' "$best" ||
    fail "the run's best was not stored: $(cat "$best" 2>&1)"
check_log_ends_with_newline
pass "$largest, stored $(cat "$best")"
