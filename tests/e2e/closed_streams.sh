# The game started with one of its standard descriptors closed ($1: "quiet" adds --quiet), in
# turn 0, 1 and 2, and without a sound device, whose library writes to standard error: each
# time the closed one is /dev/null, the game reaches its first frame, and Escape ends it with 0.
# With descriptor 1 or 2 closed, the X connection would otherwise take its number and the log
# would be written into it.
source "$(dirname "$0")/lib.sh"

quiet=()
[ "${1:-}" = quiet ] && quiet=(--quiet)
game_copy
for fd in 0 1 2; do
    (
        cd "$E2E_DIR/game" || exit 1
        exec >log 2>stderr
        eval "exec $fd>&-"
        exec env XDG_DATA_HOME="$E2E_DIR/data" ./skerrow --windowed "${quiet[@]}"
    ) &
    GAME_PID=$!
    wait_game_window
    wait_for '[[ "$(game_title)" =~ ^Skerrow\ \([0-9]+\.[0-9]\ FPS\)$ ]]' 10 ||
        fail "descriptor $fd closed: title '$(game_title)'"
    [ "$(readlink "/proc/$GAME_PID/fd/$fd")" = /dev/null ] ||
        fail "descriptor $fd closed: it is $(readlink "/proc/$GAME_PID/fd/$fd")"
    # The others stay where they were sent; --quiet points the log at /dev/null.
    out=$(readlink "/proc/$GAME_PID/fd/1")
    err=$(readlink "/proc/$GAME_PID/fd/2")
    if [ ${#quiet[@]} = 1 ]; then
        [ "$out" = /dev/null ] || fail "descriptor $fd closed: --quiet's log is $out"
    elif [ "$fd" != 1 ]; then
        [ "$out" = "$E2E_DIR/game/log" ] || fail "descriptor $fd closed: the log is $out"
    fi
    [ "$fd" = 2 ] || [ "$err" = "$E2E_DIR/game/stderr" ] ||
        fail "descriptor $fd closed: standard error is $err"
    quit_with_escape
    [ "$GAME_STATUS" = 0 ] || fail "descriptor $fd closed: exit status $GAME_STATUS"
done
pass "descriptors 0, 1 and 2 closed in turn${quiet:+ with --quiet}"
