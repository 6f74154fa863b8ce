# A signal that asks the game to end ($1: TERM, INT or HUP, sent on the $2 screen: title or play)
# ends it within a second through its normal shutdown, with status 0, as Esc does, and the log's
# last line ended.
source "$(dirname "$0")/lib.sh"

signal=$1
screen=$2
game_copy
game_start -- --windowed
wait_game_window
if [ "$screen" = play ]; then
    press_key space
    wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
    wait_for '[ "$(angle_lines)" -gt 10 ]' 10 || fail "no play frames"
else
    sleep 0.5
fi

signal_ends_game "$signal"
[ "$GAME_STATUS" = 0 ] || fail "SIG$signal: exit status $GAME_STATUS, not 0"
[ -z "$(game_window)" ] || fail "the window is still open"
check_log_ends_with_newline
pass "SIG$signal on the $screen screen: status 0"
