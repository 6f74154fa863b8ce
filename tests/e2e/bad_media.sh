# The game started with one of its files ($1, relative to the game folder) replaced, in turn, by
# each kind of damaged file (or only the kinds $2 names). An image: its error box, then the game
# goes on (for media/Sat.tga it ends with status 1). The music: "bouuuh " in the log and the game
# runs silently. An icon: its log line with 0, and the window has the other icons. Never a crash.
source "$(dirname "$0")/lib.sh"

file=$1
game_copy
original="$E2E_DIR/original"
cp "$E2E_DIR/game/$file" "$original"

# Writes damaged file kind $1 over the game's copy of the file.
damage() {
    local target="$E2E_DIR/game/$file" size
    size=$(stat -c %s "$original")
    case $1 in
        truncated) head -c $((size / 2)) "$original" >"$target" ;;
        empty) : >"$target" ;;
        png) convert -size 16x16 xc:red "png:$target" ;;
        tga) convert -size 48x48 xc:red "tga:$target" ;;
        # A PNG signature and header that claim 65535 x 65535 pixels, then nothing.
        huge_png) printf '\211PNG\r\n\032\n\0\0\0\rIHDR\0\0\377\377\0\0\377\377\010\006\0\0\0' >"$target" ;;
        # An uncompressed true-colour header that claims 65535 x 65535 pixels, then a few bytes.
        huge) printf '\0\0\2\0\0\0\0\0\0\0\0\0\377\377\377\377\040\010abcdefgh' >"$target" ;;
        header) head -c 50 "$original" >"$target" ;;
        noise) head -c 4096 /dev/urandom >"$target" ;;
        # The whole module followed by 2 GiB of zeros (a sparse file): refused by its size.
        oversized) cp "$original" "$target" && truncate -s 2G "$target" ;;
        # A whole RLE image of 16384 x 16384 true-colour pixels in 8 MiB: packets of 128 pixels of
        # one colour. Decoded it would take 768 MiB; it is refused from its header.
        giant)
            printf '\0\0\12\0\0\0\0\0\0\0\0\0\0\100\0\100\030\040' >"$target"
            perl -e 'print "\xff\x20\x40\x60" x (16384 * 16384 / 128)' >>"$target"
            ;;
    esac
}

case "$file" in
    *.tga) kinds="truncated empty png huge" ;;
    *.png) kinds="truncated empty png tga huge_png noise oversized" ;;
    *) kinds="empty header noise oversized" ;;
esac
kinds=${2:-$kinds}

for kind in $kinds; do
    damage "$kind"
    : >"$E2E_DIR/game/log"
    game_start SDL_AUDIODRIVER=dummy
    answer_question Escape
    case "$file" in
        media/Sat.tga)
            dismiss_error_box
            wait_exit 20
            [ "$GAME_STATUS" = 1 ] || fail "$kind: exit status $GAME_STATUS, not 1"
            continue
            ;;
        *.tga)
            dismiss_error_box
            wait_game_window
            game_log | grep -q "^texture:	 .* 0$" || fail "$kind: no log line with 0"
            ;;
        *.png)
            wait_game_window
            [ "$(game_log | grep -c "^icon:	 .* 0$")" = 1 ] || fail "$kind: not one icon line with 0"
            game_log | grep -q "^icon:	 $file 0$" || fail "$kind: no log line with 0 for $file"
            [ -z "$(window_by_name Quorvane)" ] || fail "$kind: an error box for an icon"
            icons=$(xprop -len 100000000 -id "$GAME_WINDOW" -notype 32c _NET_WM_ICON | tr -d ' ' | cut -d= -f2 |
                tr ',' '\n' | wc -l)
            [ "$icons" -gt 1000 ] || fail "$kind: the window has not the other icons ($icons values)"
            ;;
        *)
            wait_game_window
            wait_log '^bouuuh $' 5 || fail "$kind: no 'bouuuh ' line"
            ;;
    esac
    press_key space
    wait_log '^Init Game Vars$' 10 || fail "$kind: no game started"
    sleep 1
    kill -0 "$GAME_PID" 2>/dev/null || fail "$kind: the game ended by itself"
    quit_with_escape
    [ "$GAME_STATUS" = 0 ] || fail "$kind: exit status $GAME_STATUS"
done
pass "$file: $kinds"
