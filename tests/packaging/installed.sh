# The game installed with `cmake --install` from the build folder $1, started through its
# launcher from the root folder: once staged with DESTDIR under /usr (in a folder whose name has a
# space), once under a prefix of its own whose name holds a space and shell code, where it also
# starts from its desktop entry and without coreutils on PATH, and its tools find its readers'
# libraries. Each runs as from the build folder, and nothing runs the code its folders' names
# hold; a launcher whose data folder is gone fails with a line on standard error.
source "$(dirname "$0")/../e2e/lib.sh"

build=$1

# Installs into $1 (DESTDIR, may be empty) under prefix $2; checks the games layout.
install_to() {
    local destdir=$1 prefix=$2 root
    DESTDIR=$destdir cmake --install "$build" --prefix "$prefix" >"$E2E_DIR/install.log" 2>&1 ||
        fail "cmake --install failed: $(tail -n 5 "$E2E_DIR/install.log")"
    root=$destdir$prefix
    [ -x "$root/games/skerrow" ] || fail "no launcher in $root/games"
    [ -x "$root/lib/games/skerrow/skerrow" ] || fail "no program in $root/lib/games/skerrow"
    [ -f "$root/share/games/skerrow/lucy.XM" ] || fail "no music in $root/share/games/skerrow"
    [ -z "$(find "$root/lib/games/skerrow" -name '*.tga')" ] || fail "images beside the program"
    local out
    out=$(desktop-file-validate "$root/share/applications/example.skerrow.Skerrow.desktop" 2>&1) ||
        fail "desktop-file-validate: $out"
}

# The desktop entry $1, started as a menu starts it (gio launch, from the root folder), runs the
# launcher of prefix $2: the game starts in its data folder with its window, and Escape ends it.
check_desktop_entry_runs() {
    local entry=$1 prefix=$2 game_pid
    mkdir -p "$E2E_DIR/game"
    (cd / && exec env SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$E2E_DIR/data" gio launch "$entry" \
        >"$E2E_DIR/game/log" 2>"$E2E_DIR/game/stderr") ||
        fail "gio launch $entry: $(cat "$E2E_DIR/game/stderr")"
    answer_question Escape
    wait_game_window
    # Not a child of this shell: gio started it.
    game_pid=$(xdotool getwindowpid "$GAME_WINDOW")
    [ -n "$game_pid" ] || fail "the game's window names no process"
    [ "$(readlink "/proc/$game_pid/cwd")" = "$prefix/share/games/skerrow" ] ||
        fail "started in $(readlink "/proc/$game_pid/cwd")"
    [ "$(readlink "/proc/$game_pid/exe")" = "$prefix/lib/games/skerrow/skerrow" ] ||
        fail "started $(readlink "/proc/$game_pid/exe")"
    focus_game
    xdotool keydown Escape
    wait_for "! kill -0 $game_pid" 10 || fail "Escape did not end the game started from the menu"
    xdotool keyup Escape
}

staged="$E2E_DIR/staged tree"
install_to "$staged" /usr
# The launcher's path, quoted as freedesktop.org's Desktop Entry rules say.
grep -qx 'Exec="/usr/games/skerrow" --quiet' \
    "$staged/usr/share/applications/example.skerrow.Skerrow.desktop" ||
    fail "the desktop entry does not start /usr/games/skerrow"
wm_class=$(sed -n 's/^StartupWMClass=//p' \
    "$staged/usr/share/applications/example.skerrow.Skerrow.desktop")
[ -n "$wm_class" ] || fail "the desktop entry names no window class"
check_launcher_runs "$staged/usr/games/skerrow" "$wm_class"

# A folder name that a shell evaluating it would run: it would leave the file ran behind.
ran="$E2E_DIR/ran"
prefix="$E2E_DIR/opt/with space/it's \$(touch $ran) \"\`touch $ran\`\"/skerrow"
install_to "" "$prefix"
check_launcher_runs "$prefix/games/skerrow"
check_desktop_entry_runs "$prefix/share/applications/example.skerrow.Skerrow.desktop" "$prefix"
# The tools find the readers' libraries of their own prefix.
(cd / && "$prefix/bin/skerrow-convert" "$prefix/share/skerrow-tools/planet.3ds" "$E2E_DIR/planet.glb") \
    2>"$E2E_DIR/tool.err" || fail "the converter of the prefix: $(cat "$E2E_DIR/tool.err")"
(cd / && "$prefix/bin/skerrow-mapview" --info "$prefix/share/skerrow-tools/islands.fmp") \
    >/dev/null 2>"$E2E_DIR/tool.err" || fail "the map viewer of the prefix: $(cat "$E2E_DIR/tool.err")"
ldd "$prefix/bin/skerrow-mapview" | grep 'libskerrow-gl\.so\.1 =>' | grep -qF " $prefix/" ||
    fail "the map viewer does not find the prefix's libskerrow-gl: $(ldd "$prefix/bin/skerrow-mapview" | grep skerrow)"
# The launcher needs nothing from coreutils to find its folders.
version=$(cd / && PATH=/nonexistent "$prefix/games/skerrow" --version 2>"$E2E_DIR/launcher.err") ||
    fail "launcher without coreutils: status $?: $(cat "$E2E_DIR/launcher.err")"
[[ "$version" == "skerrow "* ]] || fail "launcher without coreutils: '$version'"
[ ! -e "$ran" ] || fail "something ran the shell code in the prefix's name"

# Without its data folder the launcher says so and fails before the program starts, also without
# coreutils to tidy the folder's name.
rm -rf "$prefix/share/games/skerrow"
for path in "$PATH" /nonexistent; do
    PATH=$path "$prefix/games/skerrow" --windowed >/dev/null 2>"$E2E_DIR/launcher.err"
    status=$?
    [ "$status" = 1 ] || fail "launcher without data (PATH $path): status $status"
    said=$(cat "$E2E_DIR/launcher.err")
    [ "$(wc -l <"$E2E_DIR/launcher.err")" = 1 ] &&
        [[ "$said" == "skerrow: the game's data folder "*"/share/games/skerrow is missing; "* ]] ||
        fail "launcher without data (PATH $path): '$said'"
    [ "$path" = /nonexistent ] || [[ "$said" == *" folder $prefix/share/games/skerrow is "* ]] ||
        fail "the folder is not named as installed: '$said'"
done
pass "runs from a DESTDIR staging tree and from its own prefix, also from its menu entry"
