# The X server goes away during a run that climbed: the game stores the run's best and the
# settings, ends its log's last line, says in one line on standard error that the display was
# lost, and ends with status 1. The game runs on an
# Xvfb server of this script's own, which the script kills.
source "$(dirname "$0")/lib.sh"

# -noreset: without it the server resets whenever its last client leaves, and a client that
# connects meanwhile (the game, while xdotool looks for its window) is dropped.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$E2E_DIR/display" 2>/dev/null &
xvfb=$!
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; cleanup' EXIT
wait_for '[ -s "$E2E_DIR/display" ]' 10 || fail "no Xvfb of its own"
export DISPLAY=":$(tr -d '[:space:]' <"$E2E_DIR/display")"

game_copy
game_start SDL_AUDIODRIVER=dummy -- --windowed
wait_game_window
press_key space
wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
wait_for circling 15 || fail "planet 0 did not catch the satellite"
launch_towards 320 0
sleep 1

kill "$xvfb"
wait "$xvfb" 2>/dev/null
# Its number may soon be another process's.
xvfb=""
wait_exit 10
[ "$GAME_STATUS" = 1 ] || fail "exit status $GAME_STATUS, not 1"
[ "$(wc -l <"$E2E_DIR/game/stderr")" = 1 ] ||
    fail "not one line on standard error: $(cat "$E2E_DIR/game/stderr")"
grep -q "^skerrow: lost the connection to the display $DISPLAY" "$E2E_DIR/game/stderr" ||
    fail "standard error: $(cat "$E2E_DIR/game/stderr")"
best=$E2E_DIR/data/skerrow/best
grep -Eqx '[0-9]+\.[0-9]' "$best" && awk '{ exit !($1 > 0) }' "$best" ||
    fail "the run's best was not stored: $(cat "$best" 2>&1)"
# The settings are kept, and the frames' last line is ended, as at any other ending.
grep -qx 'volume=150' "$XDG_CONFIG_HOME/skerrow/settings" ||
    fail "the settings were not kept: $(cat "$XDG_CONFIG_HOME/skerrow/settings" 2>&1)"
check_log_ends_with_newline
pass "status 1, stored $(cat "$best")"
