# A whole run: Space starts it, planet 0 catches the falling satellite, a click launches it, a
# launch into the void loses the run, the lost banner fades over the frozen last picture, and
# the title returns, from which Space starts the next run.
source "$(dirname "$0")/lib.sh"

game_copy
game_start
answer_question Escape
wait_game_window

sleep 1
[ "$(angle_lines)" = 0 ] || fail "the title screen ran the world"
game_log | grep -q '^Init Game Vars$' && fail "a game started without Space"

play_to_loss
sleep 0.3
screenshot "$E2E_DIR/lost-early.png"
sleep 1.9
screenshot "$E2E_DIR/lost-late.png"

# "Lost in Space !" sits in the middle of the window; it fades over the last picture.
banner=262x20+170+241
early=$(region_brightness "$E2E_DIR/lost-early.png" "$banner")
late=$(region_brightness "$E2E_DIR/lost-late.png" "$banner")
awk -v e="$early" -v l="$late" 'BEGIN { exit !(e > l + 0.02) }' ||
    fail "the banner did not fade ($early, then $late)"
# Away from the banner the picture is the frozen last play frame: the sky, not black or white.
sky=640x150+0+0
[ "$(compare -metric AE \( "$E2E_DIR/lost-early.png" -crop $sky \) \( "$E2E_DIR/lost-late.png" -crop $sky \) null: 2>&1)" = 0 ] ||
    fail "the picture behind the banner changed"
sky_level=$(region_brightness "$E2E_DIR/lost-early.png" "$sky")
awk -v s="$sky_level" 'BEGIN { exit !(s > 0.05 && s < 0.9) }' || fail "behind the banner: $sky_level"

# About three seconds after the loss the title is back, and Space starts the next run.
sleep 1.5
press_key space
wait_for '[ "$(game_log | grep -c "^Init Game Vars$")" = 2 ]' 10 || fail "no second run from the title"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
pass "banner $early -> $late over a frozen sky of $sky_level"
