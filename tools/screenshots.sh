# Saves the title and play screens of the built game as docs/title.png and docs/play.png, and
# the two viewers on their samples as docs/mapview.png and docs/meshview.png.
#   tests/support/with-display bash tools/screenshots.sh BUILD_GAME_DIR OUTPUT_DIR VIEWERS_DIR
SKERROW_GAME_DIR=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
viewers=$(cd "$3" && pwd)
export SKERROW_GAME_DIR
source "$(dirname "$0")/../tests/e2e/viewer_lib.sh"

game_copy
game_start SDL_AUDIODRIVER=dummy
answer_question Escape
wait_game_window
pointer_to 600 470
sleep 2
import -window "$GAME_WINDOW" "$out/title.png" || fail "no title screenshot"

press_key space
wait_log '^Init Game Vars$' 10 || fail "no run started"
# Aim up and to the left while planet 0 settles.
pointer_to 210 150
sleep 5
import -window "$GAME_WINDOW" "$out/play.png" || fail "no play screenshot"
quit_with_escape

# The map a little way in, trees shown, towers raised, the pointer on a tower's cell.
viewer_start "$viewers/skerrow-mapview" "$SKERROW_GAME_DIR/samples/islands.fmp"
wait_viewer_window "skerrow-mapview: islands.fmp"
press_key Right
press_key Down
press_key 1
press_key r
pointer_to 496 176
sleep 1
import -window "$GAME_WINDOW" "$out/mapview.png" || fail "no map viewer screenshot"
quit_with_escape

# The planet turned a little towards the viewer.
viewer_start "$viewers/skerrow-meshview" --quiet "$SKERROW_GAME_DIR/samples/planet.3ds"
wait_viewer_window "skerrow-meshview: planet.3ds"
drag 320 200 360 230
pointer_to 630 470
sleep 1
import -window "$GAME_WINDOW" "$out/meshview.png" || fail "no mesh viewer screenshot"
quit_with_escape
pass "saved $out/title.png, play.png, mapview.png and meshview.png"
