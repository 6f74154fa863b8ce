# A stop signal ($1: TERM, INT or HUP) while a box is open ($2) ends the program within a second,
# the box with it, with nothing stored (no run has started) and the status that box's own failure
# gives:
#   question  the start-up question: 0
#   media     the box about a missing media folder: 1
#   sat       the box about a missing satellite image: 1
#   venus     the box about a missing planet image, without which the game would play on: 0
source "$(dirname "$0")/lib.sh"

signal=$1
box=$2
game_copy
case $box in
    question) caption="Start FullScreen?" status=0 ;;
    media) caption=Skerrow status=1 ;;
    sat) caption=Quorvane status=1 file=media/Sat.tga ;;
    venus) caption=Quorvane status=0 file=media/Venus.tga ;;
    *) fail "unknown box $box" ;;
esac
[ -n "${file:-}" ] && rm "$E2E_DIR/game/$file"

if [ "$box" = media ]; then
    mkdir "$E2E_DIR/elsewhere"
    (cd "$E2E_DIR/elsewhere" && exec env XDG_DATA_HOME="$E2E_DIR/data" "$E2E_DIR/game/skerrow" \
        >"$E2E_DIR/game/log" 2>"$E2E_DIR/game/stderr") &
    GAME_PID=$!
elif [ "$box" = question ]; then
    game_start SDL_AUDIODRIVER=dummy
else
    game_start SDL_AUDIODRIVER=dummy -- --windowed
fi
wait_for '[ -n "$(window_by_name "$caption")" ]' 30 || fail "no box titled '$caption'"
sleep 0.3

signal_ends_game "$signal" "of the '$caption' box"
[ "$GAME_STATUS" = "$status" ] || fail "SIG$signal at the $box box: exit status $GAME_STATUS, not $status"
wait_for '[ -z "$(window_by_name "$caption")" ]' 2 || fail "the '$caption' box stayed open"
[ -z "$(window_by_name Quorvane)" ] || fail "another box opened"
[ -z "$(game_window)" ] || fail "the game's window is open"
[ ! -e "$E2E_DIR/data" ] || fail "something was stored: $(ls -R "$E2E_DIR/data")"
pass "SIG$signal at the $box box: status $status"
