# A stall of the process (SIGSTOP for 3 seconds, as a debugger or a suspend would make) during
# free flight moves the satellite by no more than a tenth of a second of its flight when it goes
# on, not by the whole stall. The satellite, painted one colour, is found in screenshots.
source "$(dirname "$0")/lib.sh"

STALL=3

# The satellite's x in the game window, or nothing.
satellite_x() {
    import -window "$GAME_WINDOW" "$E2E_DIR/shot.png" 2>/dev/null || return 0
    satellite_in "$E2E_DIR/shot.png" | cut -d' ' -f1
}

game_copy
paint_satellite
game_start -- --windowed
wait_game_window
press_key space
wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
wait_for circling 15 || fail "planet 0 did not catch the satellite"

# Wait for the satellite to circle beside planet 0 (centre x = 320), then launch it sideways,
# away from the planet, at 100 pixels a second, and a little upwards: the pull then takes
# seconds more to bring it down to a loss, time a loaded machine's screenshots need.
sx=""
for _ in $(seq 1 60); do
    sx=$(satellite_x)
    [ -n "$sx" ] && awk -v x="$sx" 'BEGIN { exit !(x > 340 || x < 300) }' && break
    sx=""
done
[ -n "$sx" ] || fail "the satellite was not seen circling beside its planet"
direction=$(awk -v x="$sx" 'BEGIN { print (x >= 320 ? 1 : -1) }')
sy=$(satellite_in "$E2E_DIR/shot.png" | cut -d' ' -f2)
pointer_to "$(awk -v x="$sx" -v d="$direction" 'BEGIN { printf "%d", x + 100 * d }')" "$((${sy%.*} - 60))"
sleep 0.1
click_left
wait_for flying 5 || fail "the click did not launch the satellite"

# Its speed before the stall, in window pixels a second.
x1=$(satellite_x)
t1=$(date +%s.%N)
sleep 0.3
x2=$(satellite_x)
t2=$(date +%s.%N)
[ -n "$x1" ] && [ -n "$x2" ] || fail "the satellite left the window before the stall"
speed=$(awk -v a="$x1" -v b="$x2" -v t1="$t1" -v t2="$t2" -v d="$direction" \
    'BEGIN { printf "%.1f", (b - a) * d / (t2 - t1) }')
awk -v v="$speed" 'BEGIN { exit !(v > 20) }' || fail "the satellite is not flying sideways: $speed px/s"

kill -STOP "$GAME_PID"
sleep 0.2
before=$(satellite_x)
sleep "$STALL"
frames=$(angle_lines)
kill -CONT "$GAME_PID"
resumed=$(date +%s.%N)
# The first frame after the stall, and a few more, then the picture.
wait_for '[ "$(angle_lines)" -ge $((frames + 3)) ]' 5 || fail "no play frames after the stall: the run ended"
after=$(satellite_x)
since=$(awk -v a="$resumed" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
ran=$(($(angle_lines) - frames))
[ -n "$before" ] || fail "no satellite in the stalled picture"
[ -n "$after" ] || fail "the satellite left the window after the stall"

# Allowed: a tenth of a second for the stalled frame, and the time since for the frames drawn
# after it, at the speed before the stall (the sideways damping only slows it).
moved=$(awk -v a="$before" -v b="$after" -v d="$direction" 'BEGIN { printf "%.1f", (b - a) * d }')
allowed=$(awk -v v="$speed" -v t="$since" 'BEGIN { printf "%.1f", v * (0.1 + t) + 2 }')
awk -v m="$moved" -v a="$allowed" 'BEGIN { exit !(m <= a) }' ||
    fail "after a ${STALL}s stall the satellite moved $moved px at $speed px/s (allowed $allowed)"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
pass "at $speed px/s, moved $moved px over the stall and $ran frames in ${since}s (allowed $allowed)"
