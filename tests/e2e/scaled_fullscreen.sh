# Full screen on a screen that does not switch to 640 x 480 (Xvfb keeps its one mode, given by
# SKERROW_XVFB_SCREEN): the 640 x 480 picture is shown scaled to fit, centred, with black bars,
# and the pointer is mapped into it, so a click launches the satellite towards the game point
# under the pointer. $1: where the picture must be, WxH+X+Y in screen pixels.
source "$(dirname "$0")/lib.sh"

picture=$1
IFS='x+' read -r pic_w pic_h pic_x pic_y <<<"$picture"
read -r width height < <(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')

# The game point (window pixels, y down) under a screen point, and back.
to_game() {
    awk -v x="$1" -v y="$2" -v px="$pic_x" -v py="$pic_y" -v pw="$pic_w" -v ph="$pic_h" \
        'BEGIN { printf "%.1f %.1f\n", (x - px) * 640 / pw, (y - py) * 480 / ph }'
}
to_screen() {
    awk -v x="$1" -v y="$2" -v px="$pic_x" -v py="$pic_y" -v pw="$pic_w" -v ph="$pic_h" \
        'BEGIN { printf "%d %d\n", px + x * pw / 640 + 0.5, py + y * ph / 480 + 0.5 }'
}

# Root-mean-square difference (0..1) of two pictures of the same size.
difference() {
    compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'
}

game_copy
paint_satellite

# The picture as a 640 x 480 window shows it, for comparison.
game_start -- --windowed
wait_game_window
sleep 1
import -window "$GAME_WINDOW" "$E2E_DIR/window.png" || fail "no window picture"
quit_with_escape

game_start -- --fullscreen
wait_game_window
[ "$(game_geometry)" = "${width}x${height}" ] || fail "full-screen window is $(game_geometry)"
sleep 1
screenshot "$E2E_DIR/full.png"

# The bars are black, the picture is the window's picture scaled, the logo in its place.
if [ "$pic_x" -gt 0 ]; then
    for bar in "${pic_x}x${height}+0+0" "$((width - pic_x - pic_w))x${height}+$((pic_x + pic_w))+0"; do
        level=$(region_brightness "$E2E_DIR/full.png" "$bar")
        awk -v l="$level" 'BEGIN { exit !(l < 0.005) }' || fail "bar $bar is not black: $level"
    done
fi
if [ "$pic_y" -gt 0 ]; then
    for bar in "${width}x${pic_y}+0+0" "${width}x$((height - pic_y - pic_h))+0+$((pic_y + pic_h))"; do
        level=$(region_brightness "$E2E_DIR/full.png" "$bar")
        awk -v l="$level" 'BEGIN { exit !(l < 0.005) }' || fail "bar $bar is not black: $level"
    done
fi
convert "$E2E_DIR/full.png" -crop "$picture" +repage -resize '640x480!' "$E2E_DIR/shown.png"
whole=$(difference "$E2E_DIR/shown.png" "$E2E_DIR/window.png")
awk -v d="$whole" 'BEGIN { exit !(d < 0.04) }' || fail "the shown picture differs from the window's by $whole"
# The logo: 373 x 285 around the picture's centre.
logo=373x285+134+98
convert "$E2E_DIR/shown.png" -crop "$logo" +repage "$E2E_DIR/shown-logo.png"
convert "$E2E_DIR/window.png" -crop "$logo" +repage "$E2E_DIR/window-logo.png"
logo_diff=$(difference "$E2E_DIR/shown-logo.png" "$E2E_DIR/window-logo.png")
awk -v d="$logo_diff" 'BEGIN { exit !(d < 0.06) }' || fail "the logo is not in its place: $logo_diff"

# A click at the screen point of a game point 100 pixels beside the satellite, away from its
# planet, launches it that way at about 100 pixels a second of game space (the pointer taken
# unmapped would be clamped to the picture's right edge, for about 300 pixels a second).
press_key space
wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
wait_for circling 15 || fail "planet 0 did not catch the satellite"
# Planet 0's centre is at x = 320 of the picture: wait until the satellite circles on one side
# of it, from where a launch straight sideways leads away from the planet.
beside_planet() {
    screenshot "$E2E_DIR/circling.png"
    read -r sx sy < <(satellite_in "$E2E_DIR/circling.png")
    [ -n "${sx:-}" ] || return 1
    read -r gx gy < <(to_game "$sx" "$sy")
    awk -v x="$gx" 'BEGIN { exit !(x > 340 || x < 300) }'
}
sx=""
for _ in $(seq 1 60); do
    beside_planet && break
    sx=""
done
[ -n "$sx" ] || fail "the satellite was not seen circling beside its planet"
direction=$(awk -v x="$gx" 'BEGIN { print (x >= 320 ? 1 : -1) }')
tx=$(awk -v x="$gx" -v d="$direction" 'BEGIN { printf "%d", x + 100 * d }')
read -r px py < <(to_screen "$tx" "${gy%.*}")
xdotool mousemove "$px" "$py"
sleep 0.1
click_left
wait_for flying 5 || fail "the click did not launch the satellite"
# Each picture is taken at about the middle of its screenshot's time.
shot_at() {
    local start
    start=$(date +%s.%N)
    screenshot "$1"
    awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", (a + b) / 2 }'
}
t1=$(shot_at "$E2E_DIR/flight-1.png")
sleep 0.4
t2=$(shot_at "$E2E_DIR/flight-2.png")
read -r x1 y1 < <(satellite_in "$E2E_DIR/flight-1.png")
read -r x2 y2 < <(satellite_in "$E2E_DIR/flight-2.png")
[ -n "${x1:-}" ] && [ -n "${x2:-}" ] || fail "the satellite left the screen"
read -r g1x g1y < <(to_game "$x1" "$y1")
read -r g2x g2y < <(to_game "$x2" "$y2")
# The satellite goes on circling between the picture it was seen in and the click, so it leaves
# from a little further round its orbit than seen: its flight is checked from where the first
# flight picture shows it, heading for the target within 20 degrees (the pull bends the path a
# few degrees a second), at a sideways speed an unmapped pointer (about 300) cannot give.
awk -v ax="$g1x" -v ay="$g1y" -v bx="$g2x" -v by="$g2y" -v tx="$tx" -v ty="$gy" -v d="$direction" \
    -v t1="$t1" -v t2="$t2" \
    'BEGIN { v = (bx - ax) * d / (t2 - t1);
             turn = atan2(by - ay, bx - ax) - atan2(ty - ay, tx - ax);
             pi = atan2(0, -1); if (turn > pi) turn -= 2 * pi; if (turn < -pi) turn += 2 * pi;
             if (turn < 0) turn = -turn;
             exit !(v > 15 && v < 200 && turn < 20 * pi / 180) }' ||
    fail "launched towards game ($tx, $gy) from about ($gx, $gy): moved from ($g1x, $g1y) to ($g2x, $g2y) in $(awk -v a="$t1" -v b="$t2" 'BEGIN { printf "%.2f", b - a }') s"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
pass "picture $picture, differing by $whole (logo $logo_diff); launch from ($g1x, $g1y) to ($g2x, $g2y)"
