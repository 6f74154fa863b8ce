# Another program holds the locks of the best and of the settings (a copy of the game stopped in
# the middle of its write) while the player plays, under openbox: a run's end and F11 do not wait
# for them, so the frames go on, the title shows the run's best and nothing is said; once the
# locks are free, the next mode switch stores both. At the end the game waits a while for the
# locks, as long as the other program takes to finish.
source "$(dirname "$0")/lib.sh"

best=$E2E_DIR/data/skerrow/best
settings=$XDG_CONFIG_HOME/skerrow/settings
HOLDER=""

# Takes both locks in a process of the test's own, which holds them until release_locks.
hold_locks() {
    rm -f "$E2E_DIR/held"
    (
        exec 8>>"$best.lock" 9>>"$settings.lock"
        flock -x 8 && flock -x 9 && echo held >"$E2E_DIR/held"
        exec sleep 600
    ) &
    HOLDER=$!
    wait_for '[ -s "$E2E_DIR/held" ]' 10 || fail "the locks could not be taken"
}

release_locks() {
    kill "$HOLDER" 2>/dev/null
    wait "$HOLDER" 2>/dev/null
    HOLDER=""
}
trap 'release_locks; cleanup' EXIT

fullscreen_state() {
    xprop -id "$GAME_WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
}

# The play frames drawn go on: n more of them (default 30) come.
frames_go_on() {
    local frames
    frames=$(angle_lines)
    wait_for "[ \$(angle_lines) -ge $((frames + ${1:-30})) ]" 20 || fail "the frames stopped ${2:-}"
}

said_nothing() {
    grep -q -e 'best run' -e 'settings' "$E2E_DIR/game/stderr" &&
        fail "said: $(grep -e 'best run' -e 'settings' "$E2E_DIR/game/stderr")"
    return 0
}

game_copy
mkdir -p -m 700 "$(dirname "$best")" "$(dirname "$settings")"
start_window_manager
game_start SDL_AUDIODRIVER=dummy -- --windowed
wait_game_window
xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null
hold_locks

# A run that climbs and is lost: its best waits for the lock, and the next run starts at once.
climb_and_lose
sleep 3.5
press_key space
wait_for '[ "$(game_log | grep -c "^Init Game Vars$")" = 2 ]' 10 || fail "no second run"
frames_go_on 30 "after the run's end"
# F11 during the run: the window goes full screen and the run goes on, its frames unbroken.
xdotool key F11
wait_for fullscreen_state 10 || fail "F11 did not switch to full screen"
frames_go_on 60 "after F11"
[ ! -e "$best" ] && [ ! -e "$settings" ] || fail "written while another program held the locks"
said_nothing

# Free, the next mode switch stores both: the mode it switched to, and the first run's best.
release_locks
xdotool key F11
wait_for '! fullscreen_state' 10 || fail "F11 did not switch back to the window"
wait_for 'grep -qx mode=window "$settings" && [ -s "$best" ]' 10 ||
    fail "not stored at the mode switch: $(cat "$settings" "$best" 2>&1)"
grep -Eqx '[0-9]+\.[0-9]' "$best" && awk '{ exit !($1 > 0) }' "$best" ||
    fail "the run's best: $(cat "$best")"
stored=$(cat "$best")

# At the end the game waits for the other program to finish: the new volume is kept.
xdotool key F2
sleep 0.3
hold_locks
(
    sleep 0.5
    kill "$HOLDER"
) &
quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
grep -qx volume=153 "$settings" || fail "the volume was not kept at the end: $(cat "$settings")"
said_nothing
check_log_ends_with_newline
pass "best $stored, $(tr '\n' ' ' <"$settings")"
