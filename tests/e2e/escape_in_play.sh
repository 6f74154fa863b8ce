# Escape during play turns the screen to the title, and the loop's end test, seeing Escape still
# down, ends the program with status 0 and the log's last line ended.
source "$(dirname "$0")/lib.sh"

game_copy
game_start
answer_question Escape
wait_game_window
press_key space
wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
wait_for '[ "$(angle_lines)" -gt 10 ]' 10 || fail "no play frames"
quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
# The frames' line ends in a carriage return: the end of the game ends it with a newline.
check_log_ends_with_newline
[ "$(tail -c 3 "$E2E_DIR/game/log" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    fail "the last frame's line is not ended"
pass
