# The game started without one of its files ($1, relative to the game folder), or with a FIFO
# that nothing writes to in its place ($2 = fifo), which must not hold the start:
#  - media/Sat.tga: its error box, the eleven other images loaded, then exit status 1;
#  - another image: its error box, its log line with 0, and the game goes on;
#  - lucy.XM: "bouuuh " in the log and the game runs silently.
# Each time a line on standard error names the file.
source "$(dirname "$0")/lib.sh"

file=$1
how=${2:-missing}
game_copy
rm "$E2E_DIR/game/$file"
if [ "$how" = fifo ]; then
    mkfifo "$E2E_DIR/game/$file" || fail "cannot make a FIFO"
fi
game_start
answer_question Escape

errors_name() {
    grep -q "^skerrow: .*$file" "$E2E_DIR/game/stderr" ||
        fail "standard error does not name $file: $(cat "$E2E_DIR/game/stderr")"
}

case "$file" in
    media/Sat.tga)
        dismiss_error_box
        wait_exit 20
        [ "$GAME_STATUS" = 1 ] || fail "exit status $GAME_STATUS, not 1"
        [ "$(game_log | grep -c '^texture:.* 1$')" = 11 ] || fail "not eleven images loaded"
        game_log | tail -n 1 | grep -q "^texture:	 Sat.tga 0$" || fail "no Sat.tga line last"
        errors_name
        pass "exit status 1"
        ;;
    media/*)
        name=$(basename "$file")
        dismiss_error_box
        wait_game_window
        game_log | grep -q "^texture:	 $name 0$" || fail "no log line for $name with 0"
        [ "$(game_log | grep -c '^texture:.* 1$')" = 11 ] || fail "not eleven images loaded"
        errors_name
        ;;
    *)
        wait_game_window
        wait_log '^bouuuh $' 5 || fail "no 'bouuuh ' line"
        errors_name
        ;;
esac

sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended by itself"
press_key space
wait_log '^Init Game Vars$' 10 || fail "no game started"
quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
pass "the game went on with $file $how"
