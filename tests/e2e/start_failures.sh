# Failures that stop the start-up say why on standard error and end with status 1:
#  no_display    DISPLAY unset;
#  dead_display  DISPLAY naming a server that is not there;
#  wayland_only  no X display, only a Wayland one named: the start-up question, which SDL would
#                show through zenity there, is not asked (a zenity of the test's notes any call);
#  no_glx        a server without OpenGL (GLX), where GLFW starts but the window cannot open;
#  no_media      started from a folder without media/: one box that says where it looked and
#                how to start the game, no box per image, and no window.
source "$(dirname "$0")/lib.sh"

# Once the game has ended: status 1 and a single line on standard error that matches $1.
expect_one_reason() {
    [ "$GAME_STATUS" = 1 ] || fail "exit status $GAME_STATUS, not 1"
    [ "$(wc -l <"$E2E_DIR/game/stderr")" = 1 ] ||
        fail "not one line on standard error: $(cat "$E2E_DIR/game/stderr")"
    grep -qi "$1" "$E2E_DIR/game/stderr" ||
        fail "standard error does not give the reason: $(cat "$E2E_DIR/game/stderr")"
}

case_name=$1
game_copy

case "$case_name" in
    no_display | dead_display)
        if [ "$case_name" = no_display ]; then
            (cd "$E2E_DIR/game" && exec env -u DISPLAY ./skerrow --windowed >log 2>stderr) &
        else
            # A display number no server listens on: its socket does not exist.
            dead=":$((4000 + RANDOM % 1000))"
            [ ! -e "/tmp/.X11-unix/X${dead#:}" ] || fail "display $dead exists"
            (cd "$E2E_DIR/game" && exec env DISPLAY="$dead" ./skerrow >log 2>stderr) &
        fi
        GAME_PID=$!
        wait_exit 10
        expect_one_reason '^skerrow: cannot start the window system: .*display'
        pass "$(cat "$E2E_DIR/game/stderr")"
        ;;
    wayland_only)
        mkdir "$E2E_DIR/bin"
        printf '#!/bin/sh
echo "$@" >>"%s/zenity-calls"
exit 1
' "$E2E_DIR" >"$E2E_DIR/bin/zenity"
        chmod +x "$E2E_DIR/bin/zenity"
        mkdir -m 700 "$E2E_DIR/runtime"
        (cd "$E2E_DIR/game" && exec env -u DISPLAY WAYLAND_DISPLAY=skerrow-none \
            XDG_RUNTIME_DIR="$E2E_DIR/runtime" PATH="$E2E_DIR/bin:$PATH" ./skerrow >log 2>stderr) &
        GAME_PID=$!
        wait_exit 10
        expect_one_reason '^skerrow: cannot start the window system: .*display'
        [ ! -e "$E2E_DIR/zenity-calls" ] || fail "the question was asked: zenity $(cat "$E2E_DIR/zenity-calls")"
        pass "$(cat "$E2E_DIR/game/stderr")"
        ;;
    no_glx)
        Xvfb -displayfd 3 -extension GLX -nolisten tcp 3>"$E2E_DIR/display" 2>/dev/null &
        xvfb=$!
        wait_for '[ -s "$E2E_DIR/display" ]' 10 || fail "no Xvfb without GLX"
        (cd "$E2E_DIR/game" &&
            exec env DISPLAY=":$(tr -d '[:space:]' <"$E2E_DIR/display")" ./skerrow --windowed >log 2>stderr) &
        GAME_PID=$!
        wait_exit 10
        kill "$xvfb"
        expect_one_reason '^skerrow: cannot open the game window: .*GLX'
        pass "$(cat "$E2E_DIR/game/stderr")"
        ;;
    no_media)
        mkdir "$E2E_DIR/elsewhere"
        (cd "$E2E_DIR/elsewhere" && exec "$E2E_DIR/game/skerrow" >log 2>stderr) &
        GAME_PID=$!
        wait_for '[ -n "$(window_by_name Skerrow)" ]' 30 || fail "no box about the media folder"
        id=$(window_by_name Skerrow)
        sleep 0.3
        xdotool key --window "$id" Return
        wait_exit 10
        [ "$GAME_STATUS" = 1 ] || fail "exit status $GAME_STATUS, not 1"
        errors="$E2E_DIR/elsewhere/stderr"
        [ "$(wc -l <"$errors")" = 1 ] || fail "not one line on standard error: $(cat "$errors")"
        grep -q "$E2E_DIR/elsewhere" "$errors" || fail "the line does not name the folder: $(cat "$errors")"
        grep -q "launcher" "$errors" || fail "the line does not say how to start: $(cat "$errors")"
        [ -z "$(window_by_name Quorvane)" ] || fail "an image box appeared"
        [ -z "$(window_by_name "Start FullScreen?")" ] || fail "the start-up question appeared"
        grep -q '^texture:' "$E2E_DIR/elsewhere/log" && fail "images were tried"
        pass "one box, then status 1"
        ;;
    *)
        fail "unknown case $case_name"
        ;;
esac
