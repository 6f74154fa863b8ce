# `make package` from the source, in a build folder of its own: the five .deb files Debian's way
# (the game, its tools, one package per shared library, the -dev package), their file lists and
# control fields as a packager expects them, lintian without an error, the same bytes when built
# again, the unpacked game's launcher running it from another folder, and a program built
# against the unpacked -dev tree. Then the source package of the same folder.
source "$(dirname "$0")/../e2e/lib.sh"

source_dir=$SKERROW_SOURCE_DIR
build="$E2E_DIR/build"
make_package() {
    # A make of its own, not a part of the make that may be running the tests.
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source_dir" package PACKAGE_BUILD="$build" \
        JOBS="${SKERROW_PACKAGE_JOBS:-2}" >"$E2E_DIR/make.log" 2>&1 ||
        fail "make package failed: $(tail -n 20 "$E2E_DIR/make.log")"
}
make_package
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
packages="skerrow skerrow-tools libskerrow1 libskerrow-gl1 libskerrow-dev"
for package in $packages; do
    [ -f "$build/${package}_${version}_amd64.deb" ] || fail "no ${package}_${version}_amd64.deb"
done
[ "$(ls "$build"/*.deb | wc -l)" = 5 ] || fail "packages: $(ls "$build"/*.deb)"

# A packager's build needs neither GoogleTest nor Google Benchmark.
grep -Eq '^(GTest|benchmark)_DIR' "$build/CMakeCache.txt" && fail "the package build looked for test libraries"

deb() {
    echo "$build/${1}_${version}_amd64.deb"
}
field() {
    dpkg-deb -f "$(deb "$1")" "$2"
}
files() {
    dpkg-deb -c "$(deb "$1")" | awk '{ print $6 }' | sed 's|^\./|/|' | grep -v '/$'
}
# Every file of the package's list, and none of the others', is in the package.
holds() {
    local package=$1 file
    shift
    files "$package" >"$E2E_DIR/files"
    for file in "$@"; do
        grep -qx "$file" "$E2E_DIR/files" || fail "$package lacks $file"
    done
}
lib=/usr/lib/x86_64-linux-gnu
for package in $packages; do
    [ "$(field $package Package)" = $package ] || fail "Package: $(field $package Package)"
    [ "$(field $package Version)" = "$version" ] || fail "$package Version: $(field $package Version)"
    [ "$(field $package Architecture)" = amd64 ] || fail "$package Architecture"
    [ "$(field $package Description | wc -l)" -ge 3 ] || fail "$package has no long description"
    holds $package /usr/share/doc/$package/copyright /usr/share/doc/$package/changelog.gz
    grep -v '^/usr/' "$E2E_DIR/files" && fail "$package has files outside /usr"
done

[ "$(field skerrow Section)" = games ] || fail "skerrow Section: $(field skerrow Section)"
for library in libglfw3 libopenmpt0 libsdl2-2.0-0 libglu1-mesa libc6; do
    [[ "$(field skerrow Depends)" == *"$library"* ]] || fail "Depends lacks $library: $(field skerrow Depends)"
done
holds skerrow /usr/games/skerrow /usr/lib/games/skerrow/skerrow /usr/share/games/skerrow/lucy.XM \
    /usr/share/games/skerrow/media/Sat.tga /usr/share/games/skerrow/media/Font.tga \
    /usr/share/applications/example.skerrow.Skerrow.desktop \
    /usr/share/icons/hicolor/16x16/apps/example.skerrow.Skerrow.png \
    /usr/share/icons/hicolor/256x256/apps/example.skerrow.Skerrow.png \
    /usr/share/metainfo/example.skerrow.Skerrow.metainfo.xml /usr/share/man/man6/skerrow.6.gz
[ "$(grep -c '\.tga$' "$E2E_DIR/files")" = "$(expected_texture_lines | wc -l)" ] ||
    fail "the game's package does not hold every image"
grep -E 'view|samples|skerrow-tools|\.so|include' "$E2E_DIR/files" &&
    fail "the game's package holds the tools' or the library's files"

# The tools in the usual folders, with the game (and its font) as a dependency.
[[ "$(field skerrow-tools Depends)" == *"skerrow (= $version)"* ]] ||
    fail "skerrow-tools Depends: $(field skerrow-tools Depends)"
holds skerrow-tools /usr/bin/skerrow-mapview /usr/bin/skerrow-meshview /usr/bin/skerrow-convert \
    /usr/share/man/man1/skerrow-mapview.1.gz /usr/share/man/man1/skerrow-meshview.1.gz \
    /usr/share/man/man1/skerrow-convert.1.gz \
    /usr/share/skerrow-tools/islands.fmp /usr/share/skerrow-tools/planet.3ds

# One package per SONAME, the shared libraries' files only, and their shlibs and trigger.
holds libskerrow1 $lib/libskerrow.so.1 $lib/libskerrow.so.1.0.0
holds libskerrow-gl1 $lib/libskerrow-gl.so.1 $lib/libskerrow-gl.so.1.0.0
for package in libskerrow1 libskerrow-gl1; do
    [ "$(field $package Section)" = libs ] || fail "$package Section: $(field $package Section)"
    [ -z "$(files $package | grep -Ev '\.so\.1(\.0\.0)?$|/doc/|/lintian/')" ] ||
        fail "$package holds $(files $package | grep -Ev '\.so\.1(\.0\.0)?$|/doc/|/lintian/')"
    dpkg-deb --ctrl-tarfile "$(deb $package)" | tar -xO ./shlibs >"$E2E_DIR/shlibs" ||
        fail "$package has no shlibs file"
    dpkg-deb --ctrl-tarfile "$(deb $package)" | tar -xO ./triggers | grep -qx 'activate-noawait ldconfig' ||
        fail "$package has no ldconfig trigger"
done
grep -qx "libskerrow 1 libskerrow1 (>= $version)" <(dpkg-deb --ctrl-tarfile "$(deb libskerrow1)" | tar -xO ./shlibs) ||
    fail "libskerrow1 shlibs: $(cat "$E2E_DIR/shlibs")"
[[ "$(field libskerrow-gl1 Depends)" == *"libskerrow1 (>= $version)"* ]] ||
    fail "libskerrow-gl1 Depends: $(field libskerrow-gl1 Depends)"
[ "$(field libskerrow-dev Section)" = libdevel ] || fail "libskerrow-dev Section"
[[ "$(field libskerrow-dev Depends)" == *"libskerrow1 (= $version), libskerrow-gl1 (= $version)"* ]] ||
    fail "libskerrow-dev Depends: $(field libskerrow-dev Depends)"
holds libskerrow-dev /usr/include/skerrow/common.h /usr/include/skerrow/mesh.h \
    /usr/include/skerrow/tilemap.h /usr/include/skerrow/tilemap_gl.h /usr/include/skerrow/version.h \
    $lib/libskerrow.so $lib/libskerrow.a $lib/libskerrow-gl.so $lib/libskerrow-gl.a \
    $lib/cmake/Skerrow/SkerrowConfig.cmake $lib/cmake/Skerrow/SkerrowConfigVersion.cmake \
    $lib/pkgconfig/skerrow.pc $lib/pkgconfig/skerrow-gl.pc

for package in $packages; do
    lintian --no-cfg "$(deb $package)" >"$E2E_DIR/lintian" 2>&1
    grep '^E: ' "$E2E_DIR/lintian" && fail "lintian errors in $package"
    echo "lintian $package:"
    grep -v 'root privileges' "$E2E_DIR/lintian"
done

# Every file carries the changelog's date, and a package built again is the same to the byte,
# whatever the files' own times are now.
date=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$source_dir/packaging/changelog" | head -n 1)" '+%Y-%m-%d %H:%M:%S')
times=$(dpkg-deb --fsys-tarfile "$(deb libskerrow-dev)" | tar -tv --full-time --utc | awk '{ print $4, $5 }' | sort -u)
[ "$times" = "$date" ] || fail "the files of libskerrow-dev carry $times, not $date"
sha256sum "$build"/*.deb >"$E2E_DIR/sums"
find "$build/library" "$build/tools/viewers" -maxdepth 1 -type f -exec touch -d '2001-02-03' {} +
make_package
sha256sum -c --quiet "$E2E_DIR/sums" || fail "the packages built again differ"

# The game, unpacked, runs from another folder.
root="$E2E_DIR/unpacked"
dpkg-deb -x "$(deb skerrow)" "$root"
readelf -S "$root/usr/lib/games/skerrow/skerrow" | grep -Eq '\.(symtab|debug_info)' &&
    fail "the program is not stripped"
check_launcher_runs "$root/usr/games/skerrow"

# The tools, unpacked beside the game, draw their samples with the game's font.
dpkg-deb -x "$(deb skerrow-tools)" "$root"
(cd / && "$root/usr/bin/skerrow-mapview" --png "$E2E_DIR/map.png" \
    "$root/usr/share/skerrow-tools/islands.fmp") 2>"$E2E_DIR/stderr" ||
    fail "the unpacked map viewer failed: $(cat "$E2E_DIR/stderr")"
[ -s "$E2E_DIR/map.png" ] || fail "the unpacked map viewer drew nothing"
"$root/usr/bin/skerrow-meshview" --help | grep -qxF "Sample files: $root/usr/share/skerrow-tools" ||
    fail "the unpacked mesh viewer does not name its samples"
"$root/usr/bin/skerrow-convert" "$root/usr/share/skerrow-tools/planet.3ds" "$E2E_DIR/planet.glb" \
    2>"$E2E_DIR/stderr" || fail "the unpacked converter failed: $(cat "$E2E_DIR/stderr")"

# A program built against the unpacked library packages, as find_package and pkg-config find
# them there.
dev="$E2E_DIR/dev"
for package in libskerrow1 libskerrow-gl1 libskerrow-dev; do
    dpkg-deb -x "$(deb $package)" "$dev"
done
cmake -S "$source_dir/examples" -B "$E2E_DIR/example" -DCMAKE_PREFIX_PATH="$dev/usr" \
    >"$E2E_DIR/example.log" 2>&1 && cmake --build "$E2E_DIR/example" >>"$E2E_DIR/example.log" 2>&1 ||
    fail "the example against the unpacked -dev tree: $(tail -n 10 "$E2E_DIR/example.log")"
out=$(LD_LIBRARY_PATH=$dev$lib "$E2E_DIR/example/skerrow-example" \
    "$SKERROW_GAME_DIR/samples/planet.3ds" "$SKERROW_GAME_DIR/samples/islands.fmp") ||
    fail "the example failed: $out"
grep -q '^object .*: [0-9]* vertices, [0-9]* faces$' <<<"$out" || fail "the example says '$out'"
include=$(PKG_CONFIG_PATH=$dev$lib/pkgconfig pkg-config --cflags-only-I skerrow-gl | sed 's/^-I//; s/ *$//')
[ "$(realpath "$include")" = "$dev/usr/include" ] || fail "skerrow-gl.pc of the unpacked tree names $include"

# The source package: the tree at its top, without the build folders.
(cd "$build" && cpack --config CPackSourceConfig.cmake >"$E2E_DIR/source.log" 2>&1) ||
    fail "the source package: $(tail -n 5 "$E2E_DIR/source.log")"
tar -tzf "$build/skerrow-$version.tar.gz" >"$E2E_DIR/source-files"
grep -qx "skerrow-$version/CMakeLists.txt" "$E2E_DIR/source-files" ||
    fail "the source package does not hold skerrow-$version/CMakeLists.txt: $(head -n 3 "$E2E_DIR/source-files")"
grep -E "^skerrow-$version/(build|\.git)" "$E2E_DIR/source-files" | head -n 3 | grep . &&
    fail "the source package holds build folders or git's files"
pass "$(cd "$build" && echo *.deb)"
