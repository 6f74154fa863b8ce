# Plays the real game with random input for SOAK_SECONDS (default 600) and fails on a crash, a
# sanitizer report, a hang, or memory that keeps growing after the first minute. Prints a
# summary: runs started, minutes played, frames per second (min / median / max), peak memory.
#
# Runs under tests/support/with-display with a screen larger than the window, so the pointer can
# go beyond the window's edges. SKERROW_GAME_DIR is the game folder to play (a sanitizer build's).
source "$(dirname "$0")/../e2e/lib.sh"

SOAK_SECONDS=${SOAK_SECONDS:-600}
# Memory may settle during the first minute (caches, the sanitizer's pools); after it, growth
# beyond this many kilobytes counts as a leak. The resident size swings up by a few megabytes
# from sample to sample (the sanitizer's quarantine, the driver's pools) and falls back, while a
# leak lifts the floor it falls back to: so the lowest sample of a minute is compared, the minute
# after the first against every later minute.
GROWTH_LIMIT_KB=2048
SAMPLES_PER_MINUTE=6
HANG_SECONDS=10

rss_kb() {
    sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$GAME_PID/status" 2>/dev/null
}

minimum() {
    printf '%s\n' "$@" | sort -n | head -n 1
}

random() {
    echo $((RANDOM % $1))
}

# One random burst of input; never Escape.
random_input() {
    case $(random 12) in
        0 | 1 | 2)
            # Anywhere on the screen, inside the window or beyond its right and bottom edges.
            xdotool mousemove "$(random 900)" "$(random 700)"
            ;;
        3 | 4)
            xdotool mousemove "$(random 640)" "$(random 240)" click 1
            ;;
        5)
            xdotool mousedown 1
            sleep 0.$(random 10)
            xdotool mouseup 1
            ;;
        6 | 7)
            xdotool key space
            ;;
        8)
            xdotool key --repeat "$(random 12)" --delay 20 F1
            ;;
        9)
            xdotool keydown F2
            sleep 0.$(random 10)
            xdotool keyup F2
            ;;
        10)
            # A pause, which a later P or click ends.
            xdotool key p
            ;;
        11)
            # Now and then the other mode, and back later.
            [ "$(random 4)" = 0 ] && xdotool key F11
            ;;
    esac
}

sanitizer_report() {
    grep -q -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$E2E_DIR/game/stderr"
}

# GLFW, SDL and Mesa dlopen X extension libraries and the GL driver and close them at exit,
# before LeakSanitizer looks: their caches would then be reported from an unnamed module, which
# no suppression can name. Preloaded libraries stay mapped, so the suppressions in
# tests/support/lsan.supp can match them by name. (The sanitizer runtime must come first.)
preload=""
if ldd "$SKERROW_GAME_DIR/skerrow" | grep -q libasan; then
    lib=/usr/lib/x86_64-linux-gnu
    preload="$(ldd "$SKERROW_GAME_DIR/skerrow" | awk '/libasan/ { print $3 }')"
    for l in libXi.so.6 libXrandr.so.2 libXcursor.so.1 libXinerama.so.1 libXxf86vm.so.1 \
        libXrender.so.1 libX11-xcb.so.1 libXss.so.1 dri/swrast_dri.so; do
        [ -e "$lib/$l" ] && preload="$preload $lib/$l"
    done
fi

# The sanitizer's own bookkeeping must not pass for the game's memory. It stores every distinct
# allocation stack for its reports, for good: with full stacks that store grows by megabytes as
# random play reaches new paths. One frame per allocation stack keeps it bounded (the stack of an
# error itself is still reported in full). Its quarantine of freed memory makes the resident
# size swing by as much as the quarantine holds; 8 MB still covers a long history of the few
# frees the game makes.
asan_options="${ASAN_OPTIONS:-}"
if [ -n "$preload" ]; then
    asan_options="${asan_options:+$asan_options:}malloc_context_size=1:quarantine_size_mb=8"
fi

game_copy
game_start ASAN_OPTIONS="$asan_options" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    LSAN_OPTIONS="${LSAN_OPTIONS:-}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" LD_PRELOAD="$preload"
answer_question Escape
wait_game_window

# Warm-up: one run played to its loss and back to the title, so that every screen and every GL
# path (the lost screen's frame copy included) has run once before memory is watched.
play_to_loss
sleep 4

# Every frame sets the window title; each change reaches the spy as a line, so a frame loop that
# stops shows as a spy that stops.
xprop -id "$GAME_WINDOW" -spy WM_NAME >"$E2E_DIR/title-spy" 2>/dev/null &
spy_pid=$!

start=$(date +%s)
next_sample=$start
baseline_kb=""
peak_kb=0
rss_samples=()
fps_samples=()
last_spy_lines=0
last_spy_change=$start

while :; do
    now=$(date +%s)
    [ $((now - start)) -lt "$SOAK_SECONDS" ] || break
    kill -0 "$GAME_PID" 2>/dev/null || { wait "$GAME_PID"; fail "the game ended (status $?)"; }
    sanitizer_report && fail "sanitizer report: $(grep -m1 -E 'ERROR|runtime error' "$E2E_DIR/game/stderr")"

    random_input
    sleep 0.0$(random 10)

    spy_lines=$(wc -l <"$E2E_DIR/title-spy")
    if [ "$spy_lines" != "$last_spy_lines" ]; then
        last_spy_lines=$spy_lines
        last_spy_change=$now
    elif [ $((now - last_spy_change)) -ge $HANG_SECONDS ]; then
        fail "hang: the title has not changed for ${HANG_SECONDS}s"
    fi

    if [ "$now" -ge "$next_sample" ]; then
        next_sample=$((now + 10))
        kb=$(rss_kb)
        fps=$(sed -n 's/^Skerrow (\([0-9.]*\) FPS)$/\1/p' <<<"$(game_title)")
        [ -n "$fps" ] && [ "$fps" != "0.0" ] && fps_samples+=("$fps")
        [ "$kb" -gt "$peak_kb" ] && peak_kb=$kb
        elapsed=$((now - start))
        echo "soak: ${elapsed}s rss ${kb} kB fps ${fps:-?} runs $(game_log | grep -c '^Init Game Vars$')"
        if [ $elapsed -ge 60 ]; then
            rss_samples+=("$kb")
        fi
        if [ ${#rss_samples[@]} -ge $SAMPLES_PER_MINUTE ]; then
            minute=$(minimum "${rss_samples[@]: -$SAMPLES_PER_MINUTE}")
            if [ -z "$baseline_kb" ]; then
                baseline_kb=$minute
            elif [ $((minute - baseline_kb)) -gt $GROWTH_LIMIT_KB ]; then
                fail "memory grew from $baseline_kb kB to $minute kB (lowest of a minute)"
            fi
        fi
    fi
done

kill "$spy_pid" 2>/dev/null
quit_with_escape
sanitizer_report && fail "sanitizer report at exit: $(grep -m1 -E 'ERROR|runtime error' "$E2E_DIR/game/stderr")"
[ "$GAME_STATUS" = 0 ] || fail "exit status $GAME_STATUS"

runs=$(game_log | grep -c '^Init Game Vars$')
fps_summary=$(printf '%s\n' "${fps_samples[@]}" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR) printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR]; else printf "none" }')
minutes=$(awk -v s="$SOAK_SECONDS" 'BEGIN { printf "%.1f", s / 60 }')
pass "runs started $runs, minutes played $minutes, fps (min / median / max) $fps_summary, peak memory $((peak_kb / 1024)) MB"
