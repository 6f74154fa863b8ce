# cmake --install puts the viewers and the converter in the tools folder (bin/), their section-1
# manual pages in man1 and the samples in their own folder; the installed viewers, started from
# another folder, find the game's data (the font) and their samples by their own place, under a
# DESTDIR and under another prefix alike, and draw the samples, and the converter converts them;
# each page reads without a warning and names the samples' true place.
#   viewers_installed.sh BUILD_DIR PREFIX TOOLSDIR SAMPLESDIR (the last two relative to PREFIX)
source "$(dirname "$0")/lib.sh"
build=$1 prefix=$2 toolsdir=$3 samplesdir=$4

# Checks the viewers installed under root $1 for the prefix $2 (the root without its DESTDIR).
check_install() {
    local root=$1 installed_prefix=$2 name
    for name in skerrow-mapview skerrow-meshview skerrow-convert; do
        [ -x "$root/$toolsdir/$name" ] || fail "no $toolsdir/$name under $root"
    done
    for name in islands.fmp planet.3ds; do
        [ -f "$root/$samplesdir/$name" ] || fail "no $samplesdir/$name under $root"
    done
    (cd / && "$root/$toolsdir/skerrow-mapview" --png "$E2E_DIR/map.png" \
        "$root/$samplesdir/islands.fmp") 2>"$E2E_DIR/stderr" ||
        fail "the installed map viewer failed: $(cat "$E2E_DIR/stderr")"
    (cd / && "$root/$toolsdir/skerrow-meshview" --quiet --png "$E2E_DIR/mesh.png" \
        "$root/$samplesdir/planet.3ds") 2>"$E2E_DIR/stderr" ||
        fail "the installed mesh viewer failed: $(cat "$E2E_DIR/stderr")"
    [ -s "$E2E_DIR/map.png" ] && [ -s "$E2E_DIR/mesh.png" ] || fail "no pictures"
    local tmx=$E2E_DIR/converted.tmx glb=$E2E_DIR/converted.glb
    (cd / && "$root/$toolsdir/skerrow-convert" "$root/$samplesdir/islands.fmp" "$tmx" &&
        "$root/$toolsdir/skerrow-convert" "$root/$samplesdir/planet.3ds" "$glb") \
        2>"$E2E_DIR/stderr" || fail "the installed converter failed: $(cat "$E2E_DIR/stderr")"
    [ -s "$tmx" ] && [ -s "${tmx%.tmx}.png" ] && [ -s "$glb" ] || fail "the installed converter wrote nothing"
    "$root/$toolsdir/skerrow-mapview" --help | grep -qxF "Sample files: $root/$samplesdir" ||
        fail "the installed viewer does not name its samples"
    for name in skerrow-mapview skerrow-meshview skerrow-convert; do
        local page=$root/share/man/man1/$name.1.gz out
        [ -f "$page" ] || fail "no manual page $page"
        # Wide enough that no path is broken across lines.
        out=$(MANWIDTH=200 man --warnings -l "$page" 2>&1 >"$E2E_DIR/man.txt") || fail "man: $out"
        [ -z "$out" ] || fail "$name manual page warnings: $out"
        grep -q "^EXIT STATUS" "$E2E_DIR/man.txt" || fail "$name manual page has no EXIT STATUS"
        grep -qF "$installed_prefix/$samplesdir/" "$E2E_DIR/man.txt" ||
            fail "$name manual page does not name $installed_prefix/$samplesdir/"
    done
    rm -f "$E2E_DIR/map.png" "$E2E_DIR/mesh.png" "$tmx" "${tmx%.tmx}.png" "$glb"
}

DESTDIR="$E2E_DIR/destdir" cmake --install "$build" >"$E2E_DIR/install.log" 2>&1 ||
    fail "cmake --install with DESTDIR failed: $(tail -n 5 "$E2E_DIR/install.log")"
check_install "$E2E_DIR/destdir$prefix" "$prefix"

cmake --install "$build" --prefix "$E2E_DIR/elsewhere" >"$E2E_DIR/install.log" 2>&1 ||
    fail "cmake --install --prefix failed: $(tail -n 5 "$E2E_DIR/install.log")"
check_install "$E2E_DIR/elsewhere" "$E2E_DIR/elsewhere"
pass
