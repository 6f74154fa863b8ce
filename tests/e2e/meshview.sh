# The mesh viewer on the sample mesh: a drag and the arrows turn it and Home turns it back, W, F
# and N change the picture and W again brings the picture back, a resized window keeps the
# picture's shape, --flat draws it without its materials, the reader's lines reach standard
# output, Escape or the window manager's close end it with status 0, and files it cannot open
# open no window.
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

key_steps "$view" <<'STEPS'
Home home a <50 Home did not bring back the first view
Right right a >500 Right did not turn the mesh
STEPS
press_key Home
drag 200 240 330 240
pointer_to 630 470

key_steps "$view" <<'STEPS'
w c b >500 W did not show the wireframe
w d b <50 W again did not fill the faces
f e d >200 F did not light by face normals
n f e >200 N did not show the normals
STEPS

# A wide window: black bars at the sides, the mesh in the middle.
xdotool windowsize "$GAME_WINDOW" 600 300
wait_for '[ "$(game_geometry)" = 600x300 ]' 5 || fail "the window was not resized"
shot wide
[ "$(region_brightness "$E2E_DIR/wide.png" 80x200+10+20)" = 0 ] || fail "no bar at the left"
[ "$(region_brightness "$E2E_DIR/wide.png" 80x200+510+20)" = 0 ] || fail "no bar at the right"
[ "$(pixels_differing wide 40x40+280+100 wide 40x40+110+5)" -gt 1000 ] || fail "no mesh in the middle"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"

# --flat: the faces in one colour, not in the planet's and the ring's materials.
viewer_start "$viewer" --quiet --flat "$sample"
wait_viewer_window "$title"
pointer_to 630 470
shot flat
[ "$(pixels_differing a "$view" flat "$view")" -gt 2000 ] || fail "--flat drew the materials"
quit_with_escape

expect_refused "$viewer" "$sample" "$E2E_DIR/none.3ds" "cannot open it"
mkdir "$E2E_DIR/folder.3ds"
expect_refused "$viewer" "$sample" "$E2E_DIR/folder.3ds" "not a regular file"

start_window_manager
viewer_start "$viewer" --quiet "$sample"
wait_viewer_window "$title"
close_with_window_manager
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after the window was closed"
[ -s "$E2E_DIR/log" ] && fail "--quiet still printed: $(head -n 3 "$E2E_DIR/log")"
pass
