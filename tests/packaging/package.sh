# `make package` from the source, in a build folder of its own: a games-section .deb whose file
# list, control fields and stripped program are what a Debian game ships, which lintian passes
# without an error, and whose unpacked launcher runs the game from another folder.
source "$(dirname "$0")/../e2e/lib.sh"

source_dir=$SKERROW_SOURCE_DIR
build="$E2E_DIR/build"
# A make of its own, not a part of the make that may be running the tests.
env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source_dir" package PACKAGE_BUILD="$build" JOBS="${SKERROW_PACKAGE_JOBS:-2}" \
    >"$E2E_DIR/make.log" 2>&1 || fail "make package failed: $(tail -n 20 "$E2E_DIR/make.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/skerrow_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb"

# A packager's build needs neither GoogleTest nor Google Benchmark.
grep -Eq '^(GTest|benchmark)_DIR' "$build/CMakeCache.txt" && fail "the package build looked for test libraries"

field() {
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = skerrow ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
for library in libglfw3 libopenmpt0 libsdl2-2.0-0 libglu1-mesa libc6; do
    [[ "$(field Depends)" == *"$library"* ]] || fail "Depends lacks $library: $(field Depends)"
done
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$E2E_DIR/files"
for file in /usr/games/skerrow /usr/lib/games/skerrow/skerrow /usr/share/games/skerrow/lucy.XM \
    /usr/share/games/skerrow/media/Sat.tga /usr/share/applications/example.skerrow.Skerrow.desktop \
    /usr/share/icons/hicolor/16x16/apps/example.skerrow.Skerrow.png \
    /usr/share/icons/hicolor/256x256/apps/example.skerrow.Skerrow.png \
    /usr/share/metainfo/example.skerrow.Skerrow.metainfo.xml /usr/share/man/man6/skerrow.6.gz \
    /usr/share/doc/skerrow/copyright /usr/share/doc/skerrow/changelog.gz \
    /usr/games/skerrow-mapview /usr/games/skerrow-meshview \
    /usr/share/man/man6/skerrow-mapview.6.gz /usr/share/man/man6/skerrow-meshview.6.gz \
    /usr/share/games/skerrow/samples/islands.fmp /usr/share/games/skerrow/samples/planet.3ds; do
    grep -qx "$file" "$E2E_DIR/files" || fail "the package lacks $file"
done
[ "$(grep -c '\.tga$' "$E2E_DIR/files")" = "$(expected_texture_lines | wc -l)" ] ||
    fail "the package does not hold every image"
grep -v '/$' "$E2E_DIR/files" | grep -v '^/usr/' && fail "files outside /usr"

root="$E2E_DIR/unpacked"
dpkg-deb -x "$deb" "$root"
readelf -S "$root/usr/lib/games/skerrow/skerrow" | grep -Eq '\.(symtab|debug_info)' &&
    fail "the program is not stripped"

lintian --no-cfg "$deb" >"$E2E_DIR/lintian" 2>&1
grep '^E: ' "$E2E_DIR/lintian" && fail "lintian errors"
echo "lintian:"
cat "$E2E_DIR/lintian"

check_launcher_runs "$root/usr/games/skerrow"
pass "$(basename "$deb"), Depends: $(field Depends)"
