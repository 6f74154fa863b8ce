# The map viewer on the sample map: the animations run and pause, arrows and a drag scroll the
# map by what they moved, a layer key and R change the picture, the window can be resized, and
# Escape or the window manager's close end it with status 0.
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

press_key 1
shot h
[ "$(pixels_differing g "$view" h "$view")" -gt 500 ] || fail "layer 1 did not show over layer 0"
press_key r
shot i
[ "$(pixels_differing h "$view" i "$view")" -gt 500 ] || fail "R did not raise the towers"

# A window of another shape keeps the picture's shape, with black bars above and below it.
xdotool windowsize "$GAME_WINDOW" 400 480
wait_for '[ "$(game_geometry)" = 400x480 ]' 5 || fail "the window was not resized"
shot tall
[ "$(region_brightness "$E2E_DIR/tall.png" 380x60+10+10)" = 0 ] || fail "no bar above the map"
[ "$(region_brightness "$E2E_DIR/tall.png" 380x100+10+200)" != 0 ] || fail "no map in the middle"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
grep -q . "$E2E_DIR/stderr" && fail "standard error: $(cat "$E2E_DIR/stderr")"

start_window_manager
viewer_start "$viewer" "$sample"
wait_viewer_window "$title"
close_with_window_manager
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after the window was closed"
pass
