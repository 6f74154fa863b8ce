# The music's level from the first volume key on, read back from SDL's disk audio driver and
# measured against the module itself, so the song's own ups and downs do not count: it starts
# at the starting volume (150 of 255), one press of F2 raises it and one press of F1 lowers it.
# $1: the music_gain tool.
source "$(dirname "$0")/lib.sh"

music_gain=$1

press_once() {
    xdotool windowfocus "$GAME_WINDOW" 2>/dev/null
    xdotool key "$1"
    # The press is mixed a device buffer later.
    sleep 0.3
}

game_copy
game_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" -- --windowed
wait_game_window
wait_for '[ "$(audio_offset)" -gt 0 ]' 10 || fail "the game writes no audio"
game_log | grep -q 'bouuuh' && fail "lucy.XM did not load"
sleep 0.5

measure_span
press_once F2
measure_span
press_once F1
measure_span
quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"

gains=$("$music_gain" "$E2E_DIR/game/lucy.XM" "$AUDIO" "${SPANS[@]}") || fail "no gains measured"
read -r -d '' start raised lowered <<<"$gains"
[ -n "${lowered:-}" ] || fail "gains: $gains"
# The volume scales each sample as volume / 255, rounding towards zero.
awk -v g="$start" 'BEGIN { exit !(g > 148 / 255 && g < 151 / 255) }' ||
    fail "the music started at gain $start, not at 150 / 255"
awk -v a="$start" -v b="$raised" 'BEGIN { exit !(b > a + 1.5 / 255) }' ||
    fail "one press of F2 took the gain from $start to $raised"
awk -v a="$raised" -v b="$lowered" 'BEGIN { exit !(b < a - 1.5 / 255) }' ||
    fail "one press of F1 took the gain from $raised to $lowered"
pass "gain $start, after F2 $raised, after F1 $lowered"
