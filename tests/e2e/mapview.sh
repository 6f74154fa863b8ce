# The map viewer on the sample map: the animations run and pause, arrows and a drag scroll the
# map by what they moved and no further than its edges, the status band follows the pointer,
# layer keys, R and the zoom keys change the picture and change it back, the window can be
# resized, Escape or the window manager's close end it with status 0, and refused files open
# no window.
#   mapview.sh PATH_OF_SKERROW_MAPVIEW
source "$(dirname "$0")/viewer_lib.sh"
viewer=$1
sample=$SKERROW_GAME_DIR/samples/islands.fmp
title="skerrow-mapview: islands.fmp"
# The row of animated cells (layer 0, row 8, columns 5 to 14) and the whole map view.
anims=320x32+160+256
view=640x416+0+0

viewer_start "$viewer" "$sample"
wait_viewer_window "$title"
[ "$(game_geometry)" = 640x480 ] || fail "window is $(game_geometry)"
# The pointer over the status band marks no cell.
pointer_to 630 470

shot a
sleep 0.5
shot b
[ "$(pixels_differing a "$anims" b "$anims")" -gt 100 ] || fail "the animations do not run"
press_key space
shot c
sleep 0.8
shot d
[ "$(pixels_differing c "$anims" d "$anims")" = 0 ] || fail "Space did not pause the animations"

# The view starts at the map's top-left corner: Left and Up have nothing more to show.
press_key Left
press_key Up
shot d2
[ "$(pixels_differing d "$view" d2 "$view")" -lt 50 ] || fail "the view scrolled past the map's corner"

press_key Right
shot e
[ "$(pixels_differing d 608x416+32+0 e 608x416+0+0)" -lt 50 ] ||
    fail "Right did not scroll the map one cell to the left"
press_key Down
shot f
[ "$(pixels_differing e 640x384+0+32 f 640x384+0+0)" -lt 50 ] ||
    fail "Down did not scroll the map one cell up"

# Dragging up and to the left by 64 pulls the map along with the pointer.
drag 400 300 336 236
pointer_to 630 470
shot g
[ "$(pixels_differing f 576x352+64+64 g 576x352+0+0)" -lt 50 ] ||
    fail "the drag did not move the map with the pointer"

# The pointer over a cell: the band names it and a ring marks it; back over the band, neither.
band=640x64+0+416
far=640x200+0+216
pointer_to 48 48
shot p
[ "$(pixels_differing g "$band" p "$band")" -gt 50 ] || fail "the band does not name the cell"
[ "$(pixels_differing g 64x64+16+16 p 64x64+16+16)" -gt 20 ] || fail "no ring on the cell"
[ "$(pixels_differing g "$far" p "$far")" -lt 50 ] || fail "the pointer moved the map"
pointer_to 630 470
shot q
[ "$(pixels_differing g "$band" q "$band")" -lt 20 ] || fail "the band still names a cell"

# The sample has no layer 5: its key changes nothing.
key_steps "$view" <<'STEPS'
1 h g >500 layer 1 did not show over layer 0
r i h >500 R did not raise the towers
5 i2 i <50 a missing layer changed the view
r j h <50 R again did not lower the towers
0 k g <50 0 did not show layer 0 alone
equal z1 k >500 + did not zoom in
minus z2 k <50 - did not zoom back out
STEPS

# Long drags towards the upper left stop at the map's lower right corner.
drag 600 400 40 40
drag 600 400 40 40
pointer_to 630 470
shot l
drag 600 400 40 40
pointer_to 630 470
shot m
[ "$(pixels_differing k "$view" l "$view")" -gt 500 ] || fail "the long drag did not scroll"
[ "$(pixels_differing l "$view" m "$view")" -lt 50 ] || fail "the view scrolled past the map's edge"

# A window of another shape keeps the picture's shape, with black bars above and below it.
xdotool windowsize "$GAME_WINDOW" 400 480
wait_for '[ "$(game_geometry)" = 400x480 ]' 5 || fail "the window was not resized"
shot tall
[ "$(region_brightness "$E2E_DIR/tall.png" 380x60+10+10)" = 0 ] || fail "no bar above the map"
[ "$(region_brightness "$E2E_DIR/tall.png" 380x100+10+200)" != 0 ] || fail "no map in the middle"
# A bar hides the cells under it: over it the pointer marks none, as over the band.
pointer_to 200 40
shot over_bar
pointer_to 200 470
shot over_band
[ "$(pixels_differing over_bar 400x40+0+440 over_band 400x40+0+440)" -lt 20 ] ||
    fail "the pointer over the bar names a hidden cell"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
grep -q . "$E2E_DIR/stderr" && fail "standard error: $(cat "$E2E_DIR/stderr")"

head -c 1000 "$sample" >"$E2E_DIR/half.fmp"
expect_refused "$viewer" "$sample" "$E2E_DIR/half.fmp" "the map reader refused it: format error"
mkdir "$E2E_DIR/folder.fmp"
expect_refused "$viewer" "$sample" "$E2E_DIR/folder.fmp" "the map reader refused it: open error"

start_window_manager
viewer_start "$viewer" "$sample"
wait_viewer_window "$title"
close_with_window_manager
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after the window was closed"
pass
