# Saves the title and play screens of the built game as docs/title.png and docs/play.png.
#   tests/support/with-display bash tools/screenshots.sh BUILD_GAME_DIR OUTPUT_DIR
SKERROW_GAME_DIR=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
export SKERROW_GAME_DIR
source "$(dirname "$0")/../tests/e2e/lib.sh"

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
pass "saved $out/title.png and $out/play.png"
