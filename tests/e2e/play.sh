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

# "Lost in Space !" sits in the middle of the window and fades over the frozen last play frame;
# it starts fading a second after the loss, and the title comes back after three. Pictures are
# taken from the moment the world is seen to stop until the banner has dimmed, each with the
# sky above unchanged. On a loaded machine a stall of the game can pass for that stop: then the
# frames go on, and the pictures are taken again from the real loss.
banner=262x20+170+241
sky=640x150+0+0
same_sky() {
    [ "$(compare -metric AE \( "$1" -crop $sky \) \( "$2" -crop $sky \) null: 2>&1)" = 0 ]
}
play_to_loss
faded=""
for attempt in 1 2 3; do
    frames=$(angle_lines)
    screenshot "$E2E_DIR/lost-early.png"
    early=$(region_brightness "$E2E_DIR/lost-early.png" "$banner")
    for _ in $(seq 1 12); do
        sleep 0.25
        screenshot "$E2E_DIR/lost-late.png"
        [ "$(angle_lines)" = "$frames" ] || break
        late=$(region_brightness "$E2E_DIR/lost-late.png" "$banner")
        same_sky "$E2E_DIR/lost-early.png" "$E2E_DIR/lost-late.png" ||
            fail "the picture behind the banner changed before the banner faded ($early, then $late)"
        if awk -v e="$early" -v l="$late" 'BEGIN { exit !(e > l + 0.02) }'; then
            faded=1
            break
        fi
    done
    [ -n "$faded" ] && break
    [ "$(angle_lines)" = "$frames" ] && fail "the banner did not fade ($early, then $late)"
    wait_for world_stopped 30 || fail "the run was not lost"
done
[ -n "$faded" ] || fail "the world did not stay stopped after the loss"
sky_level=$(region_brightness "$E2E_DIR/lost-early.png" "$sky")
awk -v s="$sky_level" 'BEGIN { exit !(s > 0.05 && s < 0.9) }' || fail "behind the banner: $sky_level"

# About three seconds after the loss the title is back, and Space there starts the next run (the
# lost screen reads no keys, so Space is pressed until the title takes it).
second_run() {
    press_key space
    [ "$(game_log | grep -c '^Init Game Vars$')" = 2 ]
}
wait_for second_run 15 || fail "no second run from the title"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
pass "banner $early -> $late over a frozen sky of $sky_level"
