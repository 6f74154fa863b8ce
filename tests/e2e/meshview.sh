# The mesh viewer on the sample mesh: a drag turns it, W, F and N change the picture and W again
# brings the picture back, the reader's lines reach standard output, and Escape or the window
# manager's close end it with status 0.
#   meshview.sh PATH_OF_SKERROW_MESHVIEW
source "$(dirname "$0")/viewer_lib.sh"
viewer=$1
sample=$SKERROW_GAME_DIR/samples/planet.3ds
title="skerrow-meshview: planet.3ds"
view=640x416+0+0

viewer_start "$viewer" "$sample"
wait_viewer_window "$title"
grep -q '^Number of polygons: ' "$E2E_DIR/log" || fail "no reader lines on standard output"
pointer_to 630 470

shot a
drag 200 240 330 240
pointer_to 630 470
shot b
[ "$(pixels_differing a "$view" b "$view")" -gt 500 ] || fail "the drag did not turn the mesh"
# The mesh stays centred: the middle is not the background of the corner.
[ "$(pixels_differing b 20x20+310+198 b 20x20+2+2)" -gt 300 ] || fail "the middle is empty"

press_key w
shot c
[ "$(pixels_differing b "$view" c "$view")" -gt 500 ] || fail "W did not show the wireframe"
press_key w
shot d
[ "$(pixels_differing b "$view" d "$view")" -lt 50 ] || fail "W again did not fill the faces"
press_key f
shot e
[ "$(pixels_differing d "$view" e "$view")" -gt 200 ] || fail "F did not light by face normals"
press_key n
shot f
[ "$(pixels_differing e "$view" f "$view")" -gt 200 ] || fail "N did not show the normals"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"

start_window_manager
viewer_start "$viewer" --quiet "$sample"
wait_viewer_window "$title"
close_with_window_manager
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after the window was closed"
[ -s "$E2E_DIR/log" ] && fail "--quiet still printed: $(head -n 3 "$E2E_DIR/log")"
pass
