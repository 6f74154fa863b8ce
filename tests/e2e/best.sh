# The best run, kept in a private data folder between starts of the game.
#   best.sh loss      a run that climbs and is lost stores its peak; the title shows it then, and
#                     again after a restart, on its own line below the prompt
#   best.sh escape    Esc during a run that climbed stores its peak, and the log's last line is
#                     ended (so in the three below)
#   best.sh close     so does closing the window during it
#   best.sh TERM      so does the signal SIGTERM during it (also INT and HUP)
#   best.sh damaged   a damaged best file is ignored, said once, and left as it was by a run
#                     that sets no best
#   best.sh readonly  a folder the game may not write: the game plays on, keeps the best for
#                     this start, says so once, and the file stays as it was
#   best.sh nohome    no HOME and no XDG_DATA_HOME: as read-only, with nowhere to look at all
#   best.sh unreadable a best file the game may not read (9999.0, mode 000) is never replaced:
#                     the game says so once, shows and keeps its own runs' best meanwhile
source "$(dirname "$0")/lib.sh"

mode=$1
folder=$E2E_DIR/data/skerrow
best=$folder/best
# The best line's place: text-space y 260 to 292 is window rows 298 to 317 on the 640 x 480 window.
best_line=640x21+0+297

title_shot() {
    sleep 1
    screenshot "$E2E_DIR/$1.png"
}

# Everything but the best line's place, to compare two title screens.
without_best_line() {
    convert "$E2E_DIR/$1.png" -fill black -draw "rectangle 0,297 639,317" "$E2E_DIR/$1-rest.png"
}

pixels_differ() {
    compare -metric AE "$1" "$2" null: 2>&1
}

# The title in shot $2 adds the best line to the title in shot $1 and changes nothing else.
title_adds_best_line() {
    without_best_line "$1"
    without_best_line "$2"
    [ "$(pixels_differ "$E2E_DIR/$1-rest.png" "$E2E_DIR/$2-rest.png")" = 0 ] ||
        fail "the title changed away from the best line"
    convert "$E2E_DIR/$1.png" -crop $best_line +repage "$E2E_DIR/$1-line.png"
    convert "$E2E_DIR/$2.png" -crop $best_line +repage "$E2E_DIR/$2-line.png"
    [ "$(pixels_differ "$E2E_DIR/$1-line.png" "$E2E_DIR/$2-line.png")" -gt 500 ] ||
        fail "no best line below the prompt"
    local before after
    before=$(region_brightness "$E2E_DIR/$1.png" $best_line)
    after=$(region_brightness "$E2E_DIR/$2.png" $best_line)
    awk -v b="$before" -v a="$after" 'BEGIN { exit !(a > b + 0.02) }' ||
        fail "the best line does not stand out ($before, then $after)"
}

stderr_lines() {
    grep -c "^skerrow: $1" "$E2E_DIR/game/stderr"
}

start_and_wait() {
    game_start "$@"
    answer_question Escape
    wait_game_window
}

figure_above_zero() {
    grep -Eqx '[0-9]+\.[0-9]' "$1" && awk '{ exit !($1 > 0) }' "$1"
}

game_copy
case $mode in
loss)
    start_and_wait
    title_shot no-best
    climb_and_lose
    wait_for '[ -s "$best" ]' 5 || fail "the lost run stored no best"
    figure_above_zero "$best" || fail "stored: $(cat "$best")"
    stored=$(cat "$best")
    [ "$(stat -c %a "$folder")" = 700 ] || fail "folder mode $(stat -c %a "$folder")"
    # The file and the lock file that every copy of the game takes to store it.
    [ "$(ls -A "$folder" | tr '\n' ' ')" = "best best.lock " ] ||
        fail "left in the folder: $(ls -A "$folder")"
    # The lost banner fades out over three seconds; then the title shows the new best.
    sleep 3
    title_shot after-loss
    title_adds_best_line no-best after-loss
    quit_with_escape
    [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"

    start_and_wait
    title_shot restarted
    [ "$(pixels_differ "$E2E_DIR/after-loss.png" "$E2E_DIR/restarted.png")" = 0 ] ||
        fail "after a restart the title differs from the one after the loss"
    quit_with_escape
    [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
    [ "$(cat "$best")" = "$stored" ] || fail "the best changed without a run: $(cat "$best")"
    # Lines about the sound device and the like are not the best run's business.
    grep -q '^skerrow: .*best run' "$E2E_DIR/game/stderr" &&
        fail "said: $(grep '^skerrow: .*best run' "$E2E_DIR/game/stderr")"
    pass "stored $stored"
    ;;
escape | close | TERM | INT | HUP)
    start_and_wait
    press_key space
    wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
    wait_for circling 15 || fail "planet 0 did not catch the satellite"
    launch_towards 320 0
    sleep 1
    case $mode in
    escape) quit_with_escape ;;
    close)
        "$SKERROW_CLOSE_WINDOW" "$GAME_WINDOW" || fail "could not ask the window to close"
        wait_exit 10
        ;;
    *)
        kill -"$mode" "$GAME_PID"
        wait_exit 10
        ;;
    esac
    [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
    figure_above_zero "$best" || fail "stored: $(cat "$best" 2>&1)"
    check_log_ends_with_newline
    pass "stored $(cat "$best")"
    ;;
damaged)
    mkdir -p -m 700 "$folder"
    printf 'twelve\n' >"$best"
    cp "$best" "$E2E_DIR/damaged"
    start_and_wait
    title_shot damaged-title
    play_to_loss
    sleep 3.5
    press_key space
    wait_for '[ "$(game_log | grep -c "^Init Game Vars$")" = 2 ]' 10 || fail "no second run"
    quit_with_escape
    [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
    cmp -s "$best" "$E2E_DIR/damaged" || fail "the damaged file changed: $(cat "$best")"
    [ "$(stderr_lines 'ignoring the best run in ')" = 1 ] || fail "not said once: $(cat "$E2E_DIR/game/stderr")"
    pass
    ;;
readonly | nohome | unreadable)
    if [ "$mode" != nohome ]; then
        mkdir -p -m 700 "$folder"
        if [ "$mode" = readonly ]; then
            printf '1.0\n' >"$best"
            chmod 500 "$folder"
        else
            printf '9999.0\n' >"$best"
            chmod 000 "$best"
        fi
        # Root writes into any folder; the game runs without that power, as a player's would.
        runner=${SKERROW_RUNNER:-}
        [ "$(id -u)" = 0 ] && runner="setpriv --bounding-set=-dac_override,-dac_read_search,-fowner -- $runner"
        SKERROW_RUNNER=$runner start_and_wait
    else
        (cd "$E2E_DIR/game" && exec env -u HOME -u XDG_DATA_HOME ${SKERROW_RUNNER:-} ./skerrow >log 2>stderr) &
        GAME_PID=$!
        answer_question Escape
        wait_game_window
    fi
    title_shot before
    climb_and_lose
    sleep 3
    title_shot after-loss
    press_key space
    wait_for '[ "$(game_log | grep -c "^Init Game Vars$")" = 2 ]' 10 || fail "no second run"
    quit_with_escape
    [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
    if [ "$mode" = unreadable ]; then
        [ "$(stderr_lines 'cannot read the best run')" = 1 ] &&
            [ "$(stderr_lines '.*best run')" = 1 ] ||
            fail "not said once: $(cat "$E2E_DIR/game/stderr")"
        [ "$(stat -c %a "$best")" = 0 ] || fail "the file's mode is $(stat -c %a "$best")"
        [ "$(cat "$best")" = 9999.0 ] || fail "the unreadable best changed: $(cat "$best")"
        [ "$(ls -A "$folder" | tr '\n' ' ')" = "best best.lock " ] ||
            fail "left in the folder: $(ls -A "$folder")"
        title_adds_best_line before after-loss
        pass "9999.0 kept"
    fi
    [ "$(stderr_lines 'cannot store the best run')" = 1 ] ||
        fail "not said once: $(cat "$E2E_DIR/game/stderr")"
    if [ "$mode" = readonly ]; then
        chmod 700 "$folder"
        [ "$(cat "$best")" = 1.0 ] || fail "the read-only best changed: $(cat "$best")"
        [ "$(ls -A "$folder")" = best ] || fail "left in the folder: $(ls -A "$folder")"
        # The title showed the stored 1.0 before and the run's own best after.
        [ "$(pixels_differ "$E2E_DIR/before.png" "$E2E_DIR/after-loss.png")" -gt 0 ] ||
            fail "the title kept the old best"
    else
        [ ! -e "$E2E_DIR/data" ] || fail "wrote into $E2E_DIR/data"
        title_adds_best_line before after-loss
    fi
    pass
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
