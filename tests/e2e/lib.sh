# Shared steps of the end-to-end tests: a private copy of the game folder, the game started in
# it, its boxes answered and its window driven with xdotool. Sourced by each test script, which
# runs under tests/support/with-display (DISPLAY is set) with SKERROW_GAME_DIR pointing at the
# built game folder; without CTest, that is the default build's, beside these sources.

set -u

: "${SKERROW_SOURCE_DIR:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
: "${SKERROW_GAME_DIR:=$SKERROW_SOURCE_DIR/build/game}"

E2E_NAME=$(basename "$0" .sh)
E2E_DIR=$(mktemp -d "/tmp/skerrow-$E2E_NAME.XXXXXX")
# Whatever starts the game in a test keeps its settings in a folder of the test's own, never the
# user's.
export XDG_CONFIG_HOME="$E2E_DIR/config"
GAME_PID=""
GAME_STATUS=""

fail() {
    echo "FAIL [$E2E_NAME]: $*" >&2
    if [ -f "$E2E_DIR/game/log" ]; then
        echo "--- game log (last lines) ---" >&2
        tr '\r' '\n' <"$E2E_DIR/game/log" | grep -v '^angle:' | tail -n 20 >&2
    fi
    if [ -s "$E2E_DIR/game/stderr" ]; then
        echo "--- game stderr (last lines) ---" >&2
        tail -n 10 "$E2E_DIR/game/stderr" >&2
    fi
    # A game that is still running when a script gives up: where it waits, for a fault that a
    # loaded machine shows once in many runs.
    if [ -n "${GAME_PID:-}" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        echo "--- the game's windows and threads ---" >&2
        xwininfo -root -tree 2>/dev/null | grep -F '"' | grep -v '(has no name)' | head -n 10 >&2
        for task in /proc/"$GAME_PID"/task/*; do
            echo "$(sed 's/-[0-9]*$//' "$task/comm" 2>/dev/null) waits in $(cat "$task/wchan" 2>/dev/null)"
        done | sort | uniq -c >&2
        if command -v gdb >/dev/null; then
            echo "--- the game's main thread ---" >&2
            timeout 20 gdb -p "$GAME_PID" -batch -ex 'thread 1' -ex 'bt 20' 2>/dev/null |
                grep '^#' | cut -c1-160 >&2
        fi
    fi
    exit 1
}

pass() {
    echo "PASS [$E2E_NAME]${1:+: $1}"
    exit 0
}

cleanup() {
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        kill -CONT "$GAME_PID" 2>/dev/null
        kill -9 "$GAME_PID" 2>/dev/null
    fi
    if [ -n "${WM_PID:-}" ]; then
        kill "$WM_PID" 2>/dev/null
    fi
    xdotool keyup Escape space 2>/dev/null
    if [ "${E2E_KEEP:-0}" != 1 ]; then
        rm -rf "$E2E_DIR"
    fi
}
trap cleanup EXIT

# Copies the built game folder, so a test can remove or damage files without touching the build.
game_copy() {
    [ -x "$SKERROW_GAME_DIR/skerrow" ] || fail "no game at $SKERROW_GAME_DIR"
    cp -r "$SKERROW_GAME_DIR" "$E2E_DIR/game"
}

# Starts the game in its copy, standard output into log, standard error into stderr. Arguments
# are VAR=value pairs for its environment, then, after "--", the game's own arguments. The game
# keeps its best run under a data folder of the test's own, never the user's.
game_start() {
    local vars=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        vars+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    (cd "$E2E_DIR/game" &&
        exec env XDG_DATA_HOME="$E2E_DIR/data" "${vars[@]}" ${SKERROW_RUNNER:-} ./skerrow "$@" \
            >log 2>stderr) &
    GAME_PID=$!
}

# Starts openbox on the display and waits until it manages windows; cleanup ends it.
WM_PID=""
start_window_manager() {
    openbox --sm-disable >"$E2E_DIR/openbox.log" 2>&1 &
    WM_PID=$!
    wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' 10 ||
        fail "openbox did not start"
}

# Waits up to $2 seconds (default 20) until the command in $1 succeeds.
wait_for() {
    local what=$1 limit=${2:-20} waited=0
    while ! eval "$what" >/dev/null 2>&1; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt $((limit * 10)) ] || return 1
    done
    return 0
}

# The id of the top-level window titled exactly $1 (SDL's boxes are found this way only).
window_by_name() {
    xwininfo -name "$1" 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p'
}

# Starts an installed game through its launcher $1 from the root folder, as a menu or a shell
# elsewhere would; standard output into the log and the data folder as for game_start. Extra
# arguments go to the game.
launcher_start() {
    local launcher=$1
    shift
    mkdir -p "$E2E_DIR/game"
    (cd / && exec env SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$E2E_DIR/data" "$launcher" "$@" \
        >"$E2E_DIR/game/log" 2>"$E2E_DIR/game/stderr") &
    GAME_PID=$!
}

# An installed game, started through its launcher $1 from another folder, runs as from its
# build: the question, the window and its frame rate, every image, icon and the music loaded, and
# Escape ends it with 0. With $2, the window's class must be that (the desktop entry's
# StartupWMClass, by which a dock ties the window to its menu entry).
check_launcher_runs() {
    launcher_start "$1"
    answer_question Escape
    wait_game_window
    if [ -n "${2:-}" ]; then
        xprop -id "$GAME_WINDOW" WM_CLASS | grep -q "\"$2\"\$" ||
            fail "window class $(xprop -id "$GAME_WINDOW" WM_CLASS), not $2"
    fi
    [ "$(game_geometry)" = 640x480 ] || fail "window is $(game_geometry), not 640x480"
    wait_for '[[ "$(game_title)" =~ ^Skerrow\ \([0-9]+\.[0-9]\ FPS\)$ ]]' 10 ||
        fail "title '$(game_title)'"
    check_textures_loaded
    game_log | grep -q 'bouuuh' && fail "the music did not load"
    quit_with_escape
    [ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS after Escape"
}

# Answers the start-up question: Return is Yes, Escape is No.
answer_question() {
    local key=$1 id
    wait_for '[ -n "$(window_by_name "Start FullScreen?")" ]' 30 || fail "no start-up question"
    id=$(window_by_name "Start FullScreen?")
    sleep 0.3
    xdotool key --window "$id" "$key"
}

# Dismisses the error box "Texture file: ... not found" with its OK button.
dismiss_error_box() {
    local id
    wait_for '[ -n "$(window_by_name Quorvane)" ]' 30 || fail "no error box"
    id=$(window_by_name Quorvane)
    sleep 0.3
    xdotool key --window "$id" Return
    wait_for '[ -z "$(window_by_name Quorvane)" ]' 10 || fail "error box did not close"
}

# The game window's id, once the frame loop runs (it titles the window with the frame rate).
game_window() {
    xdotool search --name '^Skerrow \(' 2>/dev/null | head -n 1
}

wait_game_window() {
    wait_for '[ -n "$(game_window)" ]' 30 || fail "the game window did not open"
    GAME_WINDOW=$(game_window)
    focus_game
}

# Without a window manager keys go to the focused window; give it the focus.
focus_game() {
    xdotool windowfocus "$GAME_WINDOW" 2>/dev/null
}

game_title() {
    xdotool getwindowname "$GAME_WINDOW" 2>/dev/null
}

# The game window's size as WIDTHxHEIGHT.
game_geometry() {
    xdotool getwindowgeometry "$GAME_WINDOW" | sed -n 's/.*Geometry: //p'
}

# The log with the per-frame debug lines split out.
game_log() {
    tr '\r' '\n' <"$E2E_DIR/game/log"
}

# The log lines of a start that loaded every image, in load order, from the one list of the
# game's media files.
expected_texture_lines() {
    local names
    names=$(sed -n 's/^MEDIA_TEXTURE([A-Z_]*, "[^"]*", "\([^"]*\)")$/\1/p' \
        "$SKERROW_SOURCE_DIR/render/media_files.inc")
    [ -n "$names" ] || fail "no images in $SKERROW_SOURCE_DIR/render/media_files.inc"
    printf 'texture:\t %s 1\n' $names
}

# Fails unless the log shows every image loaded in order, and every icon of the window's.
check_textures_loaded() {
    local actual icons
    actual=$(game_log | grep '^texture:')
    [ "$actual" = "$(expected_texture_lines)" ] || fail "texture lines differ:
$actual"
    icons=$(sed -n 's/^MEDIA_ICON([0-9]*, "\([^"]*\)")$/\1/p' "$SKERROW_SOURCE_DIR/render/media_files.inc")
    actual=$(game_log | grep '^icon:')
    [ "$actual" = "$(printf 'icon:\t %s 1\n' $icons)" ] || fail "icon lines differ:
$actual"
}

# Fails unless the debug log ends with a newline: a terminal's prompt then starts on a line of
# its own, also after the frames' line, which ends in a carriage return.
check_log_ends_with_newline() {
    [ "$(tail -c 1 "$E2E_DIR/game/log" | od -An -c | tr -d ' ')" = '\n' ] ||
        fail "the log does not end with a newline: $(tail -c 40 "$E2E_DIR/game/log" | od -An -c | tr -s ' ')"
}

wait_log() {
    wait_for "game_log | grep -q -- \"$1\"" "${2:-20}"
}

angle_lines() {
    game_log | grep -c '^angle:'
}

# The last n printed debug angles, one per line.
last_angles() {
    game_log | sed -n 's/^angle:\t *\([-0-9.nai]*\) *$/\1/p' | tail -n "$1"
}

# Circling prints an angle that moves on by whole degrees; free flight repeats the same one.
circling() {
    [ "$(last_angles 6 | sort -u | wc -l)" -ge 3 ]
}

flying() {
    [ "$(last_angles 3 | sort -u | wc -l)" = 1 ]
}

# Wait until the world has stopped printing for a moment: the lost screen draws no world.
world_stopped() {
    local before after
    before=$(angle_lines)
    sleep 0.4
    after=$(angle_lines)
    [ "$before" = "$after" ]
}

# Plays a run from the title to its loss: Space, planet 0's catch, a launch into empty space
# down and to the left; returns once the lost screen has stopped the world.
play_to_loss() {
    press_key space
    wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
    wait_for circling 15 || fail "planet 0 did not catch the satellite"
    pointer_to 1 479
    xdotool mousedown 1
    wait_for flying 10 || fail "the click did not launch the satellite"
    xdotool mouseup 1
    wait_for world_stopped 30 || fail "the run was not lost"
}

# Aims the satellite at window point (x, y) and waits until it flies; with a third argument, or
# until the world stops, the run lost meanwhile.
launch_towards() {
    pointer_to "$1" "$2"
    xdotool mousedown 1
    wait_for "flying${3:+ || world_stopped}" 10 || fail "the click did not launch the satellite"
    xdotool mouseup 1
}

# Space, planet 0's catch, a launch straight up towards window row $2 (default 0, the top), as
# many as $1 launches in all (default 1) from the planets that catch it, then launches into the
# void down and to the left from whatever planet catches it, until the run is lost.
climb_and_lose() {
    local launches=${1:-1} row=${2:-0} tries=0
    press_key space
    wait_log '^Init Game Vars$' 10 || fail "Space did not start a game"
    wait_for circling 15 || fail "planet 0 did not catch the satellite"
    launch_towards 320 "$row"
    launches=$((launches - 1))
    # The run may be lost while the satellite is seen circling round and round: launched again
    # at each catch, it can fall out of the view before it is seen to fly.
    until world_stopped; do
        if circling && [ $launches -gt 0 ]; then
            launch_towards 320 "$row" or_lost
            launches=$((launches - 1))
        elif circling; then
            launch_towards 1 479 or_lost
        fi
        tries=$((tries + 1))
        [ $tries -lt 200 ] || fail "the run was not lost"
    done
}

# Waits for the game to end by itself and sets GAME_STATUS.
wait_exit() {
    local limit=${1:-20} waited=0
    while kill -0 "$GAME_PID" 2>/dev/null; do
        sleep 0.1
        waited=$((waited + 1))
        [ $waited -lt $((limit * 10)) ] || fail "the game did not end"
    done
    wait "$GAME_PID"
    GAME_STATUS=$?
    GAME_PID=""
}

# Sends the game signal $1 and waits for it to end, which it must within a second ($2 says
# where it was); sets GAME_STATUS.
signal_ends_game() {
    local sent
    kill -"$1" "$GAME_PID"
    sent=$(date +%s.%N)
    while kill -0 "$GAME_PID" 2>/dev/null; do
        awk -v s="$sent" -v n="$(date +%s.%N)" 'BEGIN { exit !(n - s < 1.0) }' ||
            fail "SIG$1 did not end the game within a second${2:+ $2}"
        sleep 0.05
    done
    wait "$GAME_PID"
    GAME_STATUS=$?
    GAME_PID=""
}

# Holds Escape until the game ends; sets GAME_STATUS.
quit_with_escape() {
    focus_game
    xdotool keydown Escape
    wait_exit 10
    xdotool keyup Escape
}

# Presses a key in the game window for a few frames (the game polls keys once a frame).
press_key() {
    focus_game
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
}

# Moves the pointer to window coordinates (x, y).
pointer_to() {
    xdotool mousemove --window "$GAME_WINDOW" "$1" "$2"
}

click_left() {
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
}

screenshot() {
    import -window root "$1" 2>/dev/null || xwd -root -silent | convert xwd:- "$1"
}

# Mean brightness (0..1) of a region WxH+X+Y of a screenshot.
region_brightness() {
    convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:
}

# The picture shown in the picture file $1 (of a window, or of the screen) is the game's
# 640 x 480 picture in the file $2, scaled to fit: 4:3, filling the width or the height, centred
# between black bars, and within $3 (default 0.04) of the picture in root-mean-square difference.
# Sets PICTURE_BOX (WxH+X+Y, what is not black) and PICTURE_DIFFERENCE.
check_scaled_picture() {
    local size width height pic_w pic_h pic_x pic_y right bottom
    size=$(identify -format '%wx%h' "$1")
    IFS=x read -r width height <<<"$size"
    # A black border first, so that a picture with no bars is found whole.
    PICTURE_BOX=$(convert "$1" -bordercolor black -border 1 -fuzz 1% -format '%@' info:)
    IFS='x+' read -r pic_w pic_h pic_x pic_y <<<"$PICTURE_BOX"
    pic_x=$((pic_x - 1))
    pic_y=$((pic_y - 1))
    PICTURE_BOX=${pic_w}x${pic_h}+${pic_x}+${pic_y}
    awk -v w="$pic_w" -v h="$pic_h" 'BEGIN { exit !(w * 3 >= h * 4 - 6 && w * 3 <= h * 4 + 6) }' ||
        fail "the picture $PICTURE_BOX in $size is not 4:3"
    [ "$pic_w" -ge $((width - 1)) ] || [ "$pic_h" -ge $((height - 1)) ] ||
        fail "the picture $PICTURE_BOX does not fill $size either way"
    right=$((width - pic_x - pic_w))
    bottom=$((height - pic_y - pic_h))
    [ $((pic_x - right)) -le 1 ] && [ $((right - pic_x)) -le 1 ] &&
        [ $((pic_y - bottom)) -le 1 ] && [ $((bottom - pic_y)) -le 1 ] ||
        fail "the picture $PICTURE_BOX is not centred in $size"
    convert "$1" -crop "$PICTURE_BOX" +repage -resize '640x480!' "$1-shown.png"
    PICTURE_DIFFERENCE=$(compare -metric RMSE "$1-shown.png" "$2" null: 2>&1 |
        sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
    awk -v d="$PICTURE_DIFFERENCE" -v l="${3:-0.04}" 'BEGIN { exit !(d < l) }' ||
        fail "the picture shown in $size differs from the game's by $PICTURE_DIFFERENCE"
}

# Gives the copy a satellite of one pure colour, so screenshots can find it.
SATELLITE_COLOUR='#00ff00'
paint_satellite() {
    convert -size 20x20 "xc:$SATELLITE_COLOUR" -depth 8 "$E2E_DIR/game/media/Sat.tga" ||
        fail "cannot write the satellite image"
}

# The centre "x y" of the satellite in a screenshot (its pixels), or nothing when not seen.
satellite_in() {
    local box
    box=$(convert "$1" -fuzz 3% -fill black +opaque "$SATELLITE_COLOUR" -format '%@' info: 2>/dev/null)
    # A picture without it has an empty box.
    case "$box" in
        "" | 0x0+*) return 0 ;;
    esac
    awk -v b="$box" 'BEGIN { split(b, p, /[x+]/); printf "%.1f %.1f\n", p[3] + p[1] / 2, p[4] + p[2] / 2 }'
}

# What the game mixes, when started with SDL's disk audio driver writing into $AUDIO:
#   game_start SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO"
AUDIO="$E2E_DIR/mixed.raw"

# Bytes written so far, rounded down to a whole stereo frame of two 16-bit samples.
audio_offset() {
    local size
    size=$(stat -c %s "$AUDIO" 2>/dev/null || echo 0)
    echo $((size / 4 * 4))
}

# Appends to SPANS the byte range of the next second of what the game mixes (for music_gain).
SPANS=()
measure_span() {
    local from
    from=$(audio_offset)
    sleep 1
    SPANS+=("$from" "$(audio_offset)")
}
