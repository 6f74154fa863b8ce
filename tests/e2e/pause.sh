# The pause, under openbox (the focus is the window manager's): another window taking the focus
# during play stops the run (no more frames, the satellite where it was after 2 s), the frozen
# picture shows "Paused" and its hint, the music plays at a third of its level, the click that
# brings the window back launches nothing and leaves the pause on, P goes on with the run by an
# ordinary 1/30 s step, P pauses again and a click in the focused window goes on, still without
# a launch. $1: the music_gain tool.
source "$(dirname "$0")/lib.sh"

music_gain=$1

shot() {
    import -window "$GAME_WINDOW" "$E2E_DIR/$1.png" || fail "no picture $1"
}

# Mean brightness of a region of a picture of the game window.
brightness() {
    region_brightness "$E2E_DIR/$1.png" "$2"
}

paused_lines() {
    game_log | grep -c '^Paused$'
}

resumed_lines() {
    game_log | grep -c '^Resumed (step [0-9.]* s)$'
}

game_copy
paint_satellite
start_window_manager
game_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" -- --windowed
wait_game_window
xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null
wait_for '[ "$(audio_offset)" -gt 0 ]' 10 || fail "the game writes no audio"
press_key space
wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
wait_for circling 15 || fail "planet 0 did not catch the satellite"
# The level banner fades out; the pointer and its aiming line are kept out of the sky below
# planet 0.
pointer_to 600 200
sleep 3
shot playing
measure_span

# Another window takes the focus: the run stops where it is.
xlogo -geometry 120x120-0-0 &
other=$!
wait_for '[ -n "$(xdotool search --class xlogo | head -n 1)" ]' 10 || fail "no other window"
other_window=$(xdotool search --class xlogo | head -n 1)
xdotool windowactivate --sync "$other_window" 2>/dev/null
wait_log '^Paused$' 5 || fail "losing the focus did not pause the game"
frames=$(angle_lines)
shot paused-early
measure_span
sleep 1
shot paused-late
[ "$(angle_lines)" = "$frames" ] || fail "frames went on during the pause: $frames, then $(angle_lines)"
read -r early_x early_y < <(satellite_in "$E2E_DIR/paused-early.png")
read -r late_x late_y < <(satellite_in "$E2E_DIR/paused-late.png")
[ -n "${early_x:-}" ] && [ "$early_x $early_y" = "$late_x $late_y" ] ||
    fail "the satellite moved during the pause: ($early_x, $early_y), then ($late_x, $late_y)"
[ "$(compare -metric AE "$E2E_DIR/paused-early.png" "$E2E_DIR/paused-late.png" null: 2>&1)" = 0 ] ||
    fail "the paused picture changed"

# The frozen play picture with the two lines over it: below planet 0 the sky as in play, the
# lines' places brighter than they were.
sky=640x80+0+400
crop_play=$(convert "$E2E_DIR/playing.png" -crop "$sky" +repage -format '%#' info:)
crop_paused=$(convert "$E2E_DIR/paused-late.png" -crop "$sky" +repage -format '%#' info:)
[ "$crop_play" = "$crop_paused" ] || fail "the sky at $sky is not the play frame's"
for region in 110x22+258+208 440x22+68+245; do
    before=$(brightness playing "$region")
    after=$(brightness paused-late "$region")
    awk -v a="$before" -v b="$after" 'BEGIN { exit !(b > a + 0.04) }' ||
        fail "no text at $region: brightness $before in play, $after paused"
done

# The click that gives the window its focus back only does that.
pointer_to 600 200
xdotool mousedown 1
sleep 0.15
xdotool mouseup 1
wait_for '[ "$(xdotool getactivewindow)" = "$GAME_WINDOW" ]' 5 || fail "the click did not focus the game"
sleep 1
[ "$(angle_lines)" = "$frames" ] || fail "the focusing click ended the pause"
[ "$(resumed_lines)" = 0 ] || fail "the focusing click ended the pause"

# P goes on, by one ordinary step; the satellite still circles: no launch.
press_key p
wait_for '[ "$(resumed_lines)" = 1 ]' 5 || fail "P did not end the pause"
game_log | grep -q '^Resumed (step 0.0333 s)$' ||
    fail "the first step after the pause: $(game_log | grep '^Resumed')"
measure_span
wait_for '[ "$(angle_lines)" -gt $((frames + 10)) ]' 5 || fail "no frames after the pause"
circling || fail "the satellite was launched"

# P pauses; a click in the focused window goes on, without launching.
sleep 0.5
press_key p
wait_for '[ "$(paused_lines)" = 2 ]' 5 || fail "P did not pause"
sleep 0.5
frames=$(angle_lines)
click_left
wait_for '[ "$(resumed_lines)" = 2 ]' 5 || fail "a click did not end the pause"
wait_for '[ "$(angle_lines)" -gt $((frames + 10)) ]' 5 || fail "no frames after the click"
circling || fail "the click that ended the pause launched the satellite"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
kill "$other" 2>/dev/null

gains=$("$music_gain" "$E2E_DIR/game/lucy.XM" "$AUDIO" "${SPANS[@]}") || fail "no gains measured"
read -r -d '' playing paused resumed <<<"$gains"
[ -n "${resumed:-}" ] || fail "gains: $gains"
awk -v p="$playing" -v q="$paused" -v r="$resumed" \
    'BEGIN { exit !(q > p / 3 - 0.01 && q < p / 3 + 0.01 && r > p - 0.01 && r < p + 0.01) }' ||
    fail "music gain $playing in play, $paused paused, $resumed after"
pass "gain $playing, paused $paused, then $resumed; the satellite held at ($late_x, $late_y)"
