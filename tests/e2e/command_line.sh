# The command line: -h/--help and -V/--version answer on standard output with status 0, an unknown
# argument gives the usage on standard error and status 2, --windowed and --fullscreen open the
# window without the start-up question, and --quiet keeps the debug log off standard output.
# $1: the version the build gave the program.
source "$(dirname "$0")/lib.sh"

version=$1
game_copy
cd "$E2E_DIR/game" || fail "no game copy"

for help in --help -h; do
    ./skerrow "$help" >out 2>err
    status=$?
    [ "$status" = 0 ] || fail "$help: status $status"
    grep -q '^Usage: skerrow' out || fail "$help: no usage on standard output"
    for option in --windowed --fullscreen --quiet -h --help -V --version; do
        grep -q -- "$option" out || fail "$help does not name $option"
    done
    [ ! -s err ] || fail "$help wrote to standard error: $(cat err)"
done

for version_option in --version -V; do
    ./skerrow "$version_option" >out 2>err
    status=$?
    [ "$status" = 0 ] || fail "$version_option: status $status"
    [ "$(cat out)" = "skerrow $version" ] || fail "$version_option printed '$(cat out)'"
    [ ! -s err ] || fail "$version_option wrote to standard error: $(cat err)"
done

for bad in --bogus -w -v -H windowed --windowed=yes; do
    ./skerrow "$bad" >out 2>err
    status=$?
    [ "$status" = 2 ] || fail "$bad: status $status, not 2"
    grep -q -- "$bad" err || fail "$bad: not named on standard error"
    grep -q '^Usage: skerrow' err || fail "$bad: no usage on standard error"
    [ ! -s out ] || fail "$bad: wrote to standard output"
done
# Neither answer starts the game.
[ -z "$(window_by_name "Start FullScreen?")" ] || fail "a start-up question appeared"
cd - >/dev/null || exit 1

# --windowed: the window at once, no question; --quiet: no debug lines, even in play.
game_start -- --windowed --quiet
wait_game_window
[ -z "$(window_by_name "Start FullScreen?")" ] || fail "--windowed asked the start-up question"
[ "$(game_geometry)" = "640x480" ] || fail "--windowed opened $(game_geometry)"
press_key space
sleep 1
[ ! -s "$E2E_DIR/game/log" ] || fail "--quiet wrote a debug log: $(game_log | head -n 3)"
quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "--windowed --quiet: exit status $GAME_STATUS"

# --fullscreen: full screen at once, and the debug log as before without --quiet.
game_start -- --fullscreen
wait_game_window
[ -z "$(window_by_name "Start FullScreen?")" ] || fail "--fullscreen asked the start-up question"
wait_log '^texture:	 Sat.tga 1$' 5 || fail "no debug log without --quiet"
[ "$(game_geometry)" = "640x480" ] || fail "--fullscreen opened $(game_geometry)"
quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "--fullscreen: exit status $GAME_STATUS"
pass "-h, --help, -V, version $version, usage errors, --windowed, --fullscreen, --quiet"
