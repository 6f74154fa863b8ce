# The running game's music, read back from SDL's disk audio driver: it is audible from the start
# (at the starting volume, 150 of 255), 45 presses of F1 take it down to 15 of 255, more than
# 10 dB down, and 85 presses of F2 bring it up to full.
source "$(dirname "$0")/lib.sh"

# Seconds of music measured at each level: long enough to even out the song's own dynamics.
SPAN=2

# Level in dB of full scale of the samples between two byte offsets (-200 for silence).
audio_level() {
    local from=$1 to=$2
    tail -c +$((from + 1)) "$AUDIO" | head -c $((to - from)) | od -An -v -td2 -w2 |
        awk '{ sum += $1 * $1; n++ }
             END { if (n == 0 || sum == 0) { print -200 } else { printf "%.2f\n", 10 * log(sum / n / 32768 / 32768) / log(10) } }'
}

# Measures SPAN seconds of what the game mixes from now on; sets LEVEL.
measure_level() {
    local from to
    from=$(audio_offset)
    sleep "$SPAN"
    to=$(audio_offset)
    [ $((to - from)) -gt $((44100 * 4 * SPAN / 2)) ] ||
        fail "the audio device wrote only $((to - from)) bytes in $SPAN s"
    LEVEL=$(audio_level "$from" "$to")
}

# Presses a volume key $2 times; every press reaches the key callback.
press_volume_key() {
    xdotool windowfocus "$GAME_WINDOW" 2>/dev/null
    xdotool key --delay 40 --repeat "$2" "$1"
    # The last presses are mixed a device buffer later.
    sleep 0.3
}

# Compares two dB levels: succeeds when $1 - $2 > $3.
louder_by() {
    awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !(a - b > d) }'
}

game_copy
game_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO"
answer_question Escape
wait_game_window
wait_for '[ "$(audio_offset)" -gt 0 ]' 10 || fail "the game writes no audio"
game_log | grep -q 'Error in Sound init' && fail "the sound layer did not start on the disk driver"
game_log | grep -q 'bouuuh' && fail "lucy.XM did not load"
sleep 0.5

measure_level
start=$LEVEL
awk -v l="$start" 'BEGIN { exit !(l > -40) }' || fail "the music is silent or nearly so: $start dB"

press_volume_key F1 45
measure_level
low=$LEVEL
louder_by "$start" "$low" 10 || fail "45 presses of F1 took the level only from $start dB to $low dB"

press_volume_key F2 85
measure_level
back=$LEVEL
louder_by "$back" "$low" 10 || fail "85 presses of F2 raised the level only from $low dB to $back dB"
# At full volume: at least the level of the start, which was lower. The song grows louder after
# its opening and no later stretch of it is more than a couple of dB below the first seconds.
louder_by "$back" "$start" -4 || fail "at full volume the level is $back dB, at the start $start dB"

quit_with_escape
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
pass "start $start dB, after 45 x F1 $low dB, after 85 x F2 $back dB"
