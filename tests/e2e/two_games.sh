# Two copies of the game at once, keeping their best in the same file: one climbs high (four
# launches straight up, some 550 parsecs), the other low (one slower launch, some 160). Whichever order their runs end in ($1: high_first or
# low_first), the file keeps the higher figure, and the game that ends second shows the higher
# one on its title. The windows stand side by side on a 1280 x 480 screen.
source "$(dirname "$0")/lib.sh"

order=$1
best=$E2E_DIR/data/skerrow/best
declare -A pid window

game_copy
for name in high low; do
    (cd "$E2E_DIR/game" && exec env XDG_DATA_HOME="$E2E_DIR/data" SDL_AUDIODRIVER=dummy \
        ./skerrow --windowed >"log-$name" 2>"stderr-$name") &
    pid[$name]=$!
    wait_for "[ -n \"\$(xdotool search --all --pid ${pid[$name]} --name '^Skerrow \\(')\" ]" 30 ||
        fail "the $name game's window did not open"
    window[$name]=$(xdotool search --all --pid "${pid[$name]}" --name '^Skerrow \(' | head -n 1)
done
trap 'kill -9 "${pid[high]}" "${pid[low]}" 2>/dev/null; cleanup' EXIT
xdotool windowmove "${window[low]}" 640 0

# Makes game $1 the one the shared steps drive and whose log they read.
use_game() {
    GAME_PID=${pid[$1]}
    GAME_WINDOW=${window[$1]}
    ln -sfn "log-$1" "$E2E_DIR/game/log"
}

stored() {
    cat "$best" 2>/dev/null
}

# The best line of game $1's title screen, cut from a screenshot of both windows.
best_line_of() {
    local left
    left=$(xdotool getwindowgeometry "${window[$1]}" | sed -n 's/.*Position: \([0-9]*\),.*/\1/p')
    convert "$E2E_DIR/both.png" -crop "640x21+$left+297" +repage "$E2E_DIR/line-$1.png"
}

if [ "$order" = high_first ]; then
    use_game high
    climb_and_lose 4
    wait_for '[ -s "$best" ]' 5 || fail "the high game stored no best"
    high=$(stored)
    awk -v h="$high" 'BEGIN { exit !(h >= 300) }' || fail "the high game climbed only $high"
    use_game low
    climb_and_lose 1 160
    [ "$(stored)" = "$high" ] || fail "the low game's run replaced $high with $(stored)"
    # Both titles show the same best, once the lost banner has faded.
    sleep 3.5
    screenshot "$E2E_DIR/both.png"
    best_line_of high
    best_line_of low
    [ "$(compare -metric AE "$E2E_DIR/line-high.png" "$E2E_DIR/line-low.png" null: 2>&1)" = 0 ] ||
        fail "the low game's title does not show the higher best"
    [ "$(region_brightness "$E2E_DIR/line-low.png" 640x21+0+0)" != 0 ] ||
        fail "the low game's title shows no best"
    result="$high kept"
elif [ "$order" = low_first ]; then
    use_game low
    climb_and_lose 1 160
    wait_for '[ -s "$best" ]' 5 || fail "the low game stored no best"
    low=$(stored)
    awk -v l="$low" 'BEGIN { exit !(l > 0 && l < 300) }' || fail "the low game climbed $low"
    use_game high
    climb_and_lose 4
    wait_for "awk '{ exit !(\$1 > $low) }' \"$best\"" 5 ||
        fail "the high game did not replace $low: $(stored)"
    result="$low replaced by $(stored)"
else
    fail "unknown order $order"
fi

for name in high low; do
    use_game "$name"
    quit_with_escape
    [ "$GAME_STATUS" = 0 ] || fail "the $name game's exit status $GAME_STATUS"
done
grep -q 'best run' "$E2E_DIR/game/stderr-high" "$E2E_DIR/game/stderr-low" &&
    fail "said: $(grep -h 'best run' "$E2E_DIR/game/stderr-high" "$E2E_DIR/game/stderr-low")"
pass "$result"
