# Presses as a touchpad's tap or xdotool make them, the press and its release at once, under
# openbox: an instant Space starts a run, one on the lost screen is not kept for the title after
# it, an instant click launches the satellite each time it circles, and an instant Esc during
# play ends the run and the program with status 0, the first launch kept in the settings.
source "$(dirname "$0")/lib.sh"

game_copy
paint_satellite
start_window_manager
game_start -- --windowed
wait_game_window
xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null
# Past the moment the window got the focus, so no click is the one that gave it.
sleep 0.5

runs() {
    game_log | grep -c '^Init Game Vars$'
}

# Where on its ring the circling satellite is, by the debug line's angle (-90 to 270): 0
# straight above the planet's centre, growing clockwise.
ring_between() {
    awk -v a="$(last_angles 1)" -v from="$1" -v to="$2" 'BEGIN {
        if (a < 0) a += 360
        if (from <= to) exit !(a >= from && a <= to)
        exit !(a >= from || a <= to)
    }'
}

# Whether the satellite has flown since angle line $1: three frames in a row print the same
# angle, which circling never does (however short the flight before the next catch).
flew_since() {
    last_angles 100000 | tail -n +"$(($1 + 1))" | uniq -c | awk '$1 >= 3 { f = 1 } END { exit !f }'
}

# Straight up from the top of the ring the satellite circles, the pointer above it as far as the
# window goes: the launch leaves the ring at once, whatever planet holds it. False, launching
# nothing, when the satellite is not well below the top: out of view above it (its marker shows
# at the top, below the status lines), no launch straight up from the top of the window leaves
# the ring.
launch_up() {
    local x y
    wait_for "ring_between 345 15" 15 || fail "the satellite did not come round to the top"
    import -window "$GAME_WINDOW" "$E2E_DIR/top.png" || fail "no picture of the window"
    read -r x y < <(satellite_in "$E2E_DIR/top.png")
    [ -n "${x:-}" ] && [ "${y%.*}" -gt 120 ] || return 1
    pointer_to "${x%.*}" 0
    wait_for "ring_between 350 10" 15 || fail "the satellite did not come round to the top"
    local before
    before=$(angle_lines)
    xdotool click 1
    wait_for "flew_since $before" 5 || fail "instant click $1 did not launch the satellite"
}

xdotool key space
wait_for '[ "$(runs)" = 1 ]' 10 || fail "an instant Space started no run"
# The first run into the void from planet 0, the button held.
lose_from_planet_0

# The lost screen reads no keys: a Space there is gone by the time the title is back.
xdotool key space
sleep 4
[ "$(runs)" = 1 ] || fail "a Space on the lost screen started a run on the title"
xdotool key space
wait_for '[ "$(runs)" = 2 ]' 10 || fail "an instant Space on the title started no run"

# Instant clicks, each from the top of the ring.
wait_for circling 15 || fail "planet 0 did not catch the satellite"
launch_up 1 || fail "planet 0's satellite is not in view"
launches=1
wait_for "circling || world_stopped" 30 || fail "the satellite was neither caught nor lost"
if ! world_stopped && launch_up 2; then
    launches=2
fi

xdotool key Escape
wait_exit 10
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after an instant Esc"
check_log_ends_with_newline
grep -qx 'hinted=1' "$XDG_CONFIG_HOME/skerrow/settings" ||
    fail "the first launch was not kept: $(cat "$XDG_CONFIG_HOME/skerrow/settings")"
pass "instant clicks that launched: $launches"
