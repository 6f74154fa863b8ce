# The game installed with `cmake --install` from the build folder $1, started through its
# launcher from the root folder: once staged with DESTDIR under /usr (in a folder whose name has a
# space), once under a prefix of its own. Both run as from the build folder; a launcher whose data
# folder is gone fails with a line on standard error.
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
    # The menu entry starts the launcher where this prefix put it.
    grep -qx "Exec=$prefix/games/skerrow --quiet" \
        "$root/share/applications/example.skerrow.Skerrow.desktop" ||
        fail "the desktop entry does not start $prefix/games/skerrow"
}

staged="$E2E_DIR/staged tree"
install_to "$staged" /usr
wm_class=$(sed -n 's/^StartupWMClass=//p' \
    "$staged/usr/share/applications/example.skerrow.Skerrow.desktop")
[ -n "$wm_class" ] || fail "the desktop entry names no window class"
check_launcher_runs "$staged/usr/games/skerrow" "$wm_class"

prefix="$E2E_DIR/opt/skerrow"
install_to "" "$prefix"
check_launcher_runs "$prefix/games/skerrow"

# Without its data folder the launcher says so and fails before the program starts.
rm -rf "$prefix/share/games/skerrow"
"$prefix/games/skerrow" --windowed >/dev/null 2>"$E2E_DIR/launcher.err"
status=$?
[ "$status" = 1 ] || fail "launcher without data: status $status"
grep -q "data folder $prefix/share/games/skerrow is missing" "$E2E_DIR/launcher.err" ||
    fail "launcher without data: '$(cat "$E2E_DIR/launcher.err")'"
pass "runs from a DESTDIR staging tree and from its own prefix"
