# Escape during play turns the screen to the title, and the loop's end test, seeing Escape still
# down, ends the program with status 0.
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
pass
