# Answering Yes opens the game full screen, at 640 x 480 (the Xvfb screen's only mode).
source "$(dirname "$0")/lib.sh"

game_copy
game_start
answer_question Return
wait_game_window

geometry=$(game_geometry)
[ "$geometry" = "640x480" ] || fail "full-screen window is $geometry"
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended by itself"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
pass
