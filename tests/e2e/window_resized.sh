# A window resized by the player (openbox, on a screen larger than the game) keeps its size and
# shows the picture scaled to fit between black bars, larger or smaller than the picture, and the
# pointer works on the picture as it is shown: the game's pointer, painted one colour, is drawn
# where the system pointer is. It never gets smaller than 320 x 240.
source "$(dirname "$0")/lib.sh"

POINTER_COLOUR='#ff00ff'

shot() {
    import -window "$GAME_WINDOW" "$E2E_DIR/$1.png" || fail "no picture $1"
}

# Resizes the window to $1 x $2 and waits for the size $3 (default the one asked for).
resize_to() {
    local want=${3:-$1x$2}
    xdotool windowsize "$GAME_WINDOW" "$1" "$2"
    wait_for '[ "$(game_geometry)" = "$want" ]' 10 || fail "asked for $1x$2, the window is $(game_geometry)"
    # It stays so: the game no longer puts its size back.
    sleep 1
    [ "$(game_geometry)" = "$want" ] || fail "the window went back to $(game_geometry)"
}

# With the pointer at window point ($1, $2), the game's pointer is drawn from there: the painted
# sprite's upper left corner within two pixels of it, once a frame has been drawn since the move.
pointer_drawn_at() {
    local box x y
    shot pointer
    box=$(convert "$E2E_DIR/pointer.png" -fuzz 3% -fill black +opaque "$POINTER_COLOUR" -format '%@' info:)
    case "$box" in
        "" | 0x0+*) return 1 ;;
    esac
    IFS='x+' read -r _ _ x y <<<"$box"
    POINTER_BOX=$box
    [ $((x - $1)) -le 2 ] && [ $(($1 - x)) -le 2 ] && [ $((y - $2)) -le 2 ] && [ $(($2 - y)) -le 2 ]
}
check_pointer_at() {
    POINTER_BOX=none
    xdotool mousemove --window "$GAME_WINDOW" "$1" "$2"
    wait_for "pointer_drawn_at $1 $2" 10 ||
        fail "with the pointer at $1, $2 the game's pointer is drawn at $POINTER_BOX"
}

game_copy
convert -size 16x16 "xc:$POINTER_COLOUR" -depth 8 "$E2E_DIR/game/media/mouse.tga" ||
    fail "cannot write the pointer image"
start_window_manager
game_start -- --windowed
wait_game_window
xdotool windowactivate --sync "$GAME_WINDOW" 2>/dev/null
sleep 1
shot window
[ "$(identify -format '%wx%h' "$E2E_DIR/window.png")" = 640x480 ] || fail "the window is not 640x480"

resize_to 800 400
shot wide
check_scaled_picture "$E2E_DIR/wide.png" "$E2E_DIR/window.png"
wide="$PICTURE_BOX ($PICTURE_DIFFERENCE)"
resize_to 400 500
shot tall
check_scaled_picture "$E2E_DIR/tall.png" "$E2E_DIR/window.png"
tall="$PICTURE_BOX ($PICTURE_DIFFERENCE)"
# Smaller than the picture: drawn at its fit, nothing cut away.
resize_to 400 300
shot small
check_scaled_picture "$E2E_DIR/small.png" "$E2E_DIR/window.png"
small="$PICTURE_BOX ($PICTURE_DIFFERENCE)"

press_key space
wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
wait_for '[ "$(angle_lines)" -gt 10 ]' 10 || fail "no play frames"
resize_to 800 400
check_pointer_at 400 200
check_pointer_at 150 350
resize_to 200 100 320x240
check_pointer_at 100 60

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
pass "800x400: $wide, 400x500: $tall, 400x300: $small"
