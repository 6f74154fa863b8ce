# The window carries the game's icon: its _NET_WM_ICON holds each of the icon files' pictures,
# pixel for pixel, as the desktop's title bars and task switchers read it.
source "$(dirname "$0")/lib.sh"

# The icon files, as the game reads them, from the one list of the game's files.
icons=$(sed -n 's/^MEDIA_ICON([0-9]*, "\([^"]*\)")$/\1/p' "$SKERROW_SOURCE_DIR/render/media_files.inc")
[ -n "$icons" ] || fail "no icons in $SKERROW_SOURCE_DIR/render/media_files.inc"

game_copy
game_start -- --windowed
wait_game_window
# The property as numbers: for each icon its width, its height, then a number a pixel, ARGB.
xprop -len 100000000 -id "$GAME_WINDOW" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//' |
    tr -d ' ' | tr ',' '\n' >"$E2E_DIR/property"
quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"
[ -s "$E2E_DIR/property" ] || fail "the window has no _NET_WM_ICON"

# Splits the property into icon-WxH files, one pixel a line.
awk -v dir="$E2E_DIR" '
    BEGIN { left = 0 }
    left == 0 && w == "" { w = $1; next }
    left == 0 && h == "" { h = $1; left = w * h; name = dir "/icon-" w "x" h; printf "" > name; next }
    { print > name; left--; if (left == 0) { w = ""; h = "" } }
    END { if (left != 0) exit 1 }' "$E2E_DIR/property" || fail "_NET_WM_ICON is cut short"

sizes=""
for icon in $icons; do
    size=$(identify -format '%wx%h' "$E2E_DIR/game/$icon") || fail "cannot read $icon"
    [ -f "$E2E_DIR/icon-$size" ] || fail "no $size icon in the window's _NET_WM_ICON"
    convert "$E2E_DIR/game/$icon" -depth 8 rgba:- | od -An -v -tu1 -w4 |
        awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }' >"$E2E_DIR/file-$size"
    cmp -s "$E2E_DIR/file-$size" "$E2E_DIR/icon-$size" ||
        fail "the window's $size icon is not $icon"
    sizes="$sizes $size"
done
[ "$(ls "$E2E_DIR"/icon-* | wc -l)" = "$(echo "$icons" | wc -w)" ] ||
    fail "the window has other icons: $(ls "$E2E_DIR"/icon-*)"
pass "icons$sizes"
