# The settings kept in a private config folder between starts of the game.
#   settings.sh round_trip  the volume and the mode as the player left them: the music starts at
#                           the kept volume, Return in the start-up question takes the kept mode,
#                           F11 keeps the new mode at once and Esc the volume
#   settings.sh damaged     each damaged line is said once on standard error and its key takes
#                           its default; the file is written back whole, every line but the
#                           game's own (comments, blank lines, other keys, carriage returns, the
#                           damaged lines without a key) as it was, byte for byte
#   settings.sh too_long    4090 bytes of other keys, which the game's lines would take past the
#                           4096 the game reads: the file is kept as it is, said once, and reads
#                           at the next start
#   settings.sh unreadable  a folder, a FIFO or a file the game may not read where the settings
#                           go: the defaults, one line, no wait, and the file is never replaced
#   settings.sh readonly    a config folder the game may not write: the kept settings are used,
#                           and at the end one line says they cannot be stored; the file stays
# $2: the music_gain tool.
source "$(dirname "$0")/lib.sh"

mode=$1
music_gain=${2:-}
folder=$XDG_CONFIG_HOME/skerrow
settings=$folder/settings

# Root reads and writes anything; this runs the game as a player, without those powers.
as_player() {
    local runner=${SKERROW_RUNNER:-}
    [ "$(id -u)" = 0 ] && runner="setpriv --bounding-set=-dac_override,-dac_read_search,-fowner -- $runner"
    echo "$runner"
}

stderr_lines() {
    grep -c "^skerrow: $1" "$E2E_DIR/game/stderr"
}

# Presses the volume key $1 once, so the settings change, and ends the game with Esc; status 0.
change_volume_and_quit() {
    xdotool windowfocus "$GAME_WINDOW" 2>/dev/null
    xdotool key "$1"
    sleep 0.3
    quit_with_escape
    [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
}

# The window's full-screen state as the window manager was asked for it.
fullscreen_state() {
    xprop -id "$GAME_WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
}

game_copy
case $mode in
round_trip)
    start_window_manager
    # No file yet: the question's Return is full screen; Escape is a window.
    game_start
    answer_question Escape
    wait_game_window
    xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null
    xdotool key --delay 40 --repeat 3 F2
    sleep 0.3
    quit_with_escape
    [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
    [ "$(cat "$settings")" = "$(printf 'volume=159\nmode=window')" ] ||
        fail "kept: $(cat "$settings")"

    # Return takes the kept window; the music starts at the kept volume.
    game_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO"
    answer_question Return
    wait_game_window
    xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null
    [ "$(game_geometry)" = 640x480 ] || fail "Return opened $(game_geometry), not the kept window"
    fullscreen_state && fail "Return opened full screen, not the kept window"
    wait_for '[ "$(audio_offset)" -gt 0 ]' 10 || fail "the game writes no audio"
    measure_span
    # F11 keeps the mode at once, while the game runs.
    xdotool key F11
    wait_for fullscreen_state 5 || fail "F11 did not switch to full screen"
    wait_for 'grep -qx mode=fullscreen "$settings"' 5 || fail "the new mode was not kept: $(cat "$settings")"
    quit_with_escape
    [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
    gain=$("$music_gain" "$E2E_DIR/game/lucy.XM" "$AUDIO" "${SPANS[@]}") || fail "no gain measured"
    awk -v g="$gain" 'BEGIN { exit !(g > 157 / 255 && g < 160 / 255) }' ||
        fail "the music started at gain $gain, not at the kept 159 / 255"

    # Return now takes full screen, and a command line's mode skips the question and is kept.
    game_start
    answer_question Return
    wait_game_window
    wait_for fullscreen_state 5 || fail "Return did not open the kept full screen"
    quit_with_escape
    game_start -- --windowed
    wait_game_window
    [ -z "$(window_by_name "Start FullScreen?")" ] || fail "--windowed asked the question"
    quit_with_escape
    [ "$(cat "$settings")" = "$(printf 'volume=159\nmode=window')" ] ||
        fail "kept: $(cat "$settings")"
    [ "$(ls -A "$folder" | tr '\n' ' ')" = "settings settings.lock " ] ||
        fail "left in the folder: $(ls -A "$folder")"
    [ -s "$E2E_DIR/game/stderr" ] && grep -q 'settings' "$E2E_DIR/game/stderr" &&
        fail "said: $(grep settings "$E2E_DIR/game/stderr")"
    pass "volume 159 heard at $gain; window, full screen, window"
    ;;
damaged)
    mkdir -p -m 700 "$folder"
    # Lines: 1 a comment, 2 a volume too high, 3 a mode of no name, 4 no key=value, 5 blank,
    # 6 another key ended as an editor elsewhere ends it, 7 a later mode.
    printf '# turned down at night\nvolume=999\nmode=big\nnonsense\n\nfuture=yes\r\nmode=window\n' \
        >"$settings"
    game_start -- --windowed
    wait_game_window
    quit_with_escape
    [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
    for line in 2 3 4; do
        [ "$(stderr_lines "settings in $settings, line $line: ")" = 1 ] ||
            fail "line $line not said once: $(cat "$E2E_DIR/game/stderr")"
    done
    [ "$(stderr_lines "settings")" = 3 ] || fail "said: $(grep settings "$E2E_DIR/game/stderr")"
    printf '# turned down at night\nvolume=150\nmode=window\nnonsense\n\nfuture=yes\r\n' >"$E2E_DIR/kept"
    cmp -s "$settings" "$E2E_DIR/kept" || fail "written back: $(od -c "$settings")"
    pass
    ;;
too_long)
    mkdir -p -m 700 "$folder"
    awk 'BEGIN { for (i = 0; i < 371; i++) printf "key%05d=v\n", i; printf "k=abcdef\n" }' >"$settings"
    [ "$(stat -c %s "$settings")" = 4090 ] || fail "the fixture is $(stat -c %s "$settings") bytes"
    cp "$settings" "$E2E_DIR/before"
    start_window_manager
    game_start -- --windowed
    wait_game_window
    xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null
    xdotool key F11
    sleep 1
    xdotool key F11
    change_volume_and_quit F2
    [ "$(stderr_lines "cannot store the settings in $settings: the file would grow past 4096 bytes")" = 1 ] &&
        [ "$(grep -c settings "$E2E_DIR/game/stderr")" = 1 ] ||
        fail "not said once: $(cat "$E2E_DIR/game/stderr")"
    cmp -s "$settings" "$E2E_DIR/before" || fail "the settings were changed"
    game_start -- --windowed
    wait_game_window
    quit_with_escape
    grep -q 'cannot read the settings' "$E2E_DIR/game/stderr" &&
        fail "the next start: $(cat "$E2E_DIR/game/stderr")"
    cmp -s "$settings" "$E2E_DIR/before" || fail "the settings were changed"
    pass
    ;;
unreadable)
    mkdir -p -m 700 "$folder"
    for kind in folder fifo unreadable; do
        rm -rf "$settings"
        runner=${SKERROW_RUNNER:-}
        case $kind in
        folder) mkdir "$settings" ;;
        fifo) mkfifo "$settings" ;;
        unreadable)
            printf 'volume=3\n' >"$settings"
            chmod 000 "$settings"
            runner=$(as_player)
            ;;
        esac
        before=$(stat -c '%i %s %F' "$settings")
        SKERROW_RUNNER=$runner game_start -- --windowed
        wait_game_window
        change_volume_and_quit F1
        [ "$(stderr_lines "cannot read the settings in $settings: ")" = 1 ] ||
            fail "$kind: not said once: $(cat "$E2E_DIR/game/stderr")"
        [ "$(stderr_lines "cannot store the settings in $settings: ")" = 1 ] ||
            fail "$kind: the failed store not said once: $(cat "$E2E_DIR/game/stderr")"
        [ "$(stat -c '%i %s %F' "$settings")" = "$before" ] || fail "$kind: the settings were replaced"
        [ -z "$(ls "$folder" | grep -v '^settings\(\.lock\)\?$')" ] ||
            fail "$kind: left in the folder: $(ls "$folder")"
    done
    pass "folder, FIFO, a file without read permission"
    ;;
readonly)
    mkdir -p -m 700 "$folder"
    printf 'volume=90\nmode=window\n' >"$settings"
    : >"$folder/settings.lock"
    chmod 500 "$folder"
    SKERROW_RUNNER=$(as_player) game_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO"
    answer_question Return
    wait_game_window
    [ "$(game_geometry)" = 640x480 ] || fail "Return opened $(game_geometry), not the kept window"
    wait_for '[ "$(audio_offset)" -gt 0 ]' 10 || fail "the game writes no audio"
    measure_span
    change_volume_and_quit F2
    chmod 700 "$folder"
    [ "$(stderr_lines "cannot store the settings in $settings: ")" = 1 ] ||
        fail "not said once: $(cat "$E2E_DIR/game/stderr")"
    [ "$(cat "$settings")" = "$(printf 'volume=90\nmode=window')" ] || fail "changed: $(cat "$settings")"
    gain=$("$music_gain" "$E2E_DIR/game/lucy.XM" "$AUDIO" "${SPANS[@]}") || fail "no gain measured"
    awk -v g="$gain" 'BEGIN { exit !(g > 88 / 255 && g < 91 / 255) }' ||
        fail "the music started at gain $gain, not at the kept 90 / 255"
    pass "kept volume heard at $gain"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
