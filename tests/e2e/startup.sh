# Answering No opens a 640 x 480 window titled with the frame rate, which settles near the paced
# 30 frames per second; the twelve images load in order; holding Escape ends the game with 0.
source "$(dirname "$0")/lib.sh"

game_copy
game_start
answer_question Escape
wait_game_window

geometry=$(game_geometry)
[ "$geometry" = "640x480" ] || fail "window is $geometry, not 640x480"

[[ "$(game_title)" =~ ^Skerrow\ \([0-9]+\.[0-9]\ FPS\)$ ]] || fail "title '$(game_title)'"
# The first figure comes after a full second of frames; give it two more to settle.
sleep 3.5
title=$(game_title)
fps=$(sed -n 's/^Skerrow (\([0-9.]*\) FPS)$/\1/p' <<<"$title")
[ -n "$fps" ] || fail "title '$title' has no frame rate"
awk -v f="$fps" 'BEGIN { exit !(f >= 27.0 && f <= 31.0) }' || fail "frame rate $fps is not near 30"

check_textures_loaded

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
pass "640x480, $title"
