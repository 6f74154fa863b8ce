# The reader of the game's log goes away during a run (a pager quit, a `head` that has its
# lines): the game is not killed by SIGPIPE; it stops its log (standard output turns to
# /dev/null), plays on, and Escape ends it with status 0 and the run's best stored. The reader
# copies the whole log until the test ends it, once the launch shows there, so the run's steps
# are seen whatever the machine's pace.
source "$(dirname "$0")/lib.sh"

game_copy
mkfifo "$E2E_DIR/pipe"
cat <"$E2E_DIR/pipe" >"$E2E_DIR/game/log" &
reader=$!
(cd "$E2E_DIR/game" && exec env XDG_DATA_HOME="$E2E_DIR/data" SDL_AUDIODRIVER=dummy \
    ./skerrow --windowed >"$E2E_DIR/pipe" 2>stderr) &
GAME_PID=$!
wait_game_window
press_key space
wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
wait_for circling 15 || fail "planet 0 did not catch the satellite"
launch_towards 320 0

kill "$reader"
wait "$reader" 2>/dev/null
wait_for '[ "$(readlink "/proc/$GAME_PID/fd/1")" = /dev/null ]' 5 ||
    fail "the log still goes to $(readlink "/proc/$GAME_PID/fd/1")"
# The game plays on: the view follows the climbing satellite.
screenshot "$E2E_DIR/a.png"
sleep 0.5
screenshot "$E2E_DIR/b.png"
[ "$(compare -metric AE "$E2E_DIR/a.png" "$E2E_DIR/b.png" null: 2>&1)" -gt 0 ] ||
    fail "the picture stood still once the log's reader had gone"
quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
best=$E2E_DIR/data/skerrow/best
grep -Eqx '[0-9]+\.[0-9]' "$best" && awk '{ exit !($1 > 0) }' "$best" ||
    fail "the run's best was not stored: $(cat "$best" 2>&1)"
pass "played on, stored $(cat "$best")"
