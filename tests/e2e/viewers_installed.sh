# cmake --install puts the viewers in the games folder and the samples in the data folder's
# samples/; the installed viewers, started from another folder, find their data (the font) by
# their own place, under a DESTDIR and under another prefix alike, and draw the samples.
#   viewers_installed.sh BUILD_DIR PREFIX GAMESDIR DATADIR (the last two relative to PREFIX)
source "$(dirname "$0")/lib.sh"
build=$1 prefix=$2 gamesdir=$3 datadir=$4

# Installs into $1 (a DESTDIR, or a prefix with --prefix) and checks the viewers in root $2.
check_install() {
    local root=$1 name
    for name in skerrow-mapview skerrow-meshview; do
        [ -x "$root/$gamesdir/$name" ] || fail "no $gamesdir/$name under $root"
    done
    for name in islands.fmp planet.3ds; do
        [ -f "$root/$datadir/samples/$name" ] || fail "no $datadir/samples/$name under $root"
    done
    (cd / && "$root/$gamesdir/skerrow-mapview" --png "$E2E_DIR/map.png" \
        "$root/$datadir/samples/islands.fmp") 2>"$E2E_DIR/stderr" ||
        fail "the installed map viewer failed: $(cat "$E2E_DIR/stderr")"
    (cd / && "$root/$gamesdir/skerrow-meshview" --quiet --png "$E2E_DIR/mesh.png" \
        "$root/$datadir/samples/planet.3ds") 2>"$E2E_DIR/stderr" ||
        fail "the installed mesh viewer failed: $(cat "$E2E_DIR/stderr")"
    [ -s "$E2E_DIR/map.png" ] && [ -s "$E2E_DIR/mesh.png" ] || fail "no pictures"
    "$root/$gamesdir/skerrow-mapview" --help | grep -qxF "Sample files: $root/$datadir/samples" ||
        fail "the installed viewer does not name its samples"
    rm -f "$E2E_DIR/map.png" "$E2E_DIR/mesh.png"
}

DESTDIR="$E2E_DIR/destdir" cmake --install "$build" >"$E2E_DIR/install.log" 2>&1 ||
    fail "cmake --install with DESTDIR failed: $(tail -n 5 "$E2E_DIR/install.log")"
check_install "$E2E_DIR/destdir$prefix"

cmake --install "$build" --prefix "$E2E_DIR/elsewhere" >"$E2E_DIR/install.log" 2>&1 ||
    fail "cmake --install --prefix failed: $(tail -n 5 "$E2E_DIR/install.log")"
check_install "$E2E_DIR/elsewhere"
pass
