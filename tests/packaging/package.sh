# `make package` from the source, in a build folder of its own: the five .deb files Debian's way
# (the game, its tools, one package per shared library, the -dev package), their file lists and
# control fields as a packager expects them (Multi-Arch, the maintainer the changelog names, the
# tools' Depends from dpkg-shlibdeps and no game among them), each library's symbols file as
# dpkg-gensymbols makes it from the library, lintian without an error, a manual page for every
# function, and the same bytes from another checkout in a longer folder with other file times,
# and from the release tarball. Then the unpacked game's launcher running it from another
# folder, the unpacked tools without the game, and programs built against the unpacked -dev
# tree, with find_package, pkg-config and 1.0's interface. Then the source package.
source "$(dirname "$0")/../e2e/lib.sh"

source_dir=$SKERROW_SOURCE_DIR
build="$E2E_DIR/build"
# Builds the packages of the source in folder $1 into folder $2, as `make package` does.
make_package() {
    # A make of its own, not a part of the make that may be running the tests.
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$1" package PACKAGE_BUILD="$2" \
        JOBS="${SKERROW_PACKAGE_JOBS:-2}" >"$E2E_DIR/make.log" 2>&1 ||
        fail "make package in $1 failed: $(tail -n 20 "$E2E_DIR/make.log")"
}
make_package "$source_dir" "$build"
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
control_file() {
    dpkg-deb --ctrl-tarfile "$(deb "$1")" | tar -xO "./$2"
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
# The maintainer, decided once: the changelog's last entry names it, as the copyright file does.
maintainer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$source_dir/packaging/changelog" | head -n 1)
grep -qxF "Upstream-Contact: $maintainer" "$source_dir/packaging/copyright" ||
    fail "packaging/copyright names another contact than the changelog's $maintainer"
address=$(sed 's/.*<\(.*\)>/\1/' <<<"$maintainer")
grep -qF "$address" "$source_dir/README.md" || fail "the README does not name $address"
for package in $packages; do
    [ "$(field $package Package)" = $package ] || fail "Package: $(field $package Package)"
    [ "$(field $package Version)" = "$version" ] || fail "$package Version: $(field $package Version)"
    [ "$(field $package Architecture)" = amd64 ] || fail "$package Architecture"
    [ "$(field $package Description | wc -l)" -ge 3 ] || fail "$package has no long description"
    [ "$(field $package Maintainer)" = "$maintainer" ] || fail "$package Maintainer: $(field $package Maintainer)"
    # The project has no home page.
    [ -z "$(field $package Homepage)" ] || fail "$package Homepage: $(field $package Homepage)"
    holds $package /usr/share/doc/$package/copyright /usr/share/doc/$package/changelog.gz
    grep -v '^/usr/' "$E2E_DIR/files" && fail "$package has files outside /usr"
done

# Multi-Arch: the libraries and -dev for several architectures at once, the programs for any
# architecture's. A package of several architectures must hold the same bytes in each file
# outside the multiarch folder: no such file of theirs names this architecture, and each gzip
# file records no name and no time.
for package in skerrow:foreign skerrow-tools:foreign libskerrow1:same libskerrow-gl1:same \
    libskerrow-dev:same; do
    [ "$(field ${package%:*} Multi-Arch)" = "${package#*:}" ] ||
        fail "${package%:*} Multi-Arch: '$(field ${package%:*} Multi-Arch)'"
done
for package in libskerrow1 libskerrow-gl1 libskerrow-dev; do
    root=$E2E_DIR/multiarch/$package
    mkdir -p "$root"
    dpkg-deb -x "$(deb $package)" "$root"
    while read -r file; do
        if [[ "$file" == *.gz ]]; then
            # The header's flags (byte 4) and time (bytes 5 to 8): no name, and 0.
            [ "$(od -An -tx1 -j3 -N5 "$root$file" | tr -d ' ')" = 0000000000 ] ||
                fail "$package: $file records a name or a time"
            zcat "$root$file" >"$E2E_DIR/content"
        else
            cp "$root$file" "$E2E_DIR/content"
        fi
        grep -aqiE 'x86[_-]64|amd64' "$E2E_DIR/content" && fail "$package: $file names the architecture"
    done < <(files $package | grep -v "^$lib/")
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
grep -qF "example.skerrow.Skerrow" "$source_dir/README.md" || fail "the README does not name the AppStream ID"

# The tools in the usual folders with their own font, on the shared libraries: their Depends,
# from dpkg-shlibdeps, name the library packages of this very release (the viewers' module
# layers call the libraries' private functions) and not the game.
holds skerrow-tools /usr/bin/skerrow-mapview /usr/bin/skerrow-meshview /usr/bin/skerrow-convert \
    /usr/share/man/man1/skerrow-mapview.1.gz /usr/share/man/man1/skerrow-meshview.1.gz \
    /usr/share/man/man1/skerrow-convert.1.gz /usr/share/skerrow-tools/media/Font.tga \
    /usr/share/skerrow-tools/islands.fmp /usr/share/skerrow-tools/planet.3ds
depends=$(field skerrow-tools Depends)
for dependency in "libskerrow1 (= $version)" "libskerrow-gl1 (= $version)" libglfw3 libc6; do
    [[ ", $depends," == *", $dependency"[,\ ]* ]] || fail "skerrow-tools Depends lacks $dependency: $depends"
done
[[ ", $depends," == *", skerrow "* || ", $depends," == *", skerrow,"* ]] &&
    fail "skerrow-tools depends on the game: $depends"
tools=$E2E_DIR/tools
dpkg-deb -x "$(deb skerrow-tools)" "$tools"
for tool in skerrow-convert:libskerrow.so.1 skerrow-meshview:libskerrow.so.1 \
    skerrow-mapview:libskerrow.so.1 skerrow-mapview:libskerrow-gl.so.1; do
    readelf -d "$tools/usr/bin/${tool%:*}" | grep '(NEEDED)' | grep -qF "[${tool#*:}]" ||
        fail "${tool%:*} does not link ${tool#*:}: $(readelf -d "$tools/usr/bin/${tool%:*}" | grep NEEDED)"
    readelf -d "$tools/usr/bin/${tool%:*}" | grep -E 'R(UN)?PATH' &&
        fail "${tool%:*} has a library search path of its own"
done

# One package per SONAME, the shared libraries' files only, their shlibs, trigger and symbols.
library_version=$(sed -n 's/^#define SKR_VERSION_STRING "\(.*\)"/\1/p' \
    "$E2E_DIR/multiarch/libskerrow-dev/usr/include/skerrow/version.h")
holds libskerrow1 $lib/libskerrow.so.1 $lib/libskerrow.so.$library_version
holds libskerrow-gl1 $lib/libskerrow-gl.so.1 $lib/libskerrow-gl.so.$library_version
for package in libskerrow1 libskerrow-gl1; do
    [ "$(field $package Section)" = libs ] || fail "$package Section: $(field $package Section)"
    [ -z "$(files $package | grep -Ev '\.so\.1(\.[0-9]+\.[0-9]+)?$|/doc/|/lintian/')" ] ||
        fail "$package holds $(files $package | grep -Ev '\.so\.1(\.[0-9]+\.[0-9]+)?$|/doc/|/lintian/')"
    control_file $package shlibs >/dev/null || fail "$package has no shlibs file"
    control_file $package triggers | grep -qx 'activate-noawait ldconfig' ||
        fail "$package has no ldconfig trigger"
    # dpkg-gensymbols, from the unpacked library and the template in library/, stops on an
    # export the template lacks or a line the library does not export, and makes the package's
    # own symbols file.
    sed "s/@SKERROW_PACKAGE_VERSION@/$version/" "$source_dir/library/$package.symbols" \
        >"$E2E_DIR/$package.template"
    out=$(dpkg-gensymbols -p$package -P"$E2E_DIR/multiarch/$package" -v"$version" \
        -I"$E2E_DIR/$package.template" -O"$E2E_DIR/$package.symbols" -c4 2>&1) ||
        fail "dpkg-gensymbols: $package: $out"
    [ -z "$out" ] || fail "dpkg-gensymbols: $package: $out"
    diff <(control_file $package symbols) "$E2E_DIR/$package.symbols" >"$E2E_DIR/diff" ||
        fail "$package's symbols file is not what dpkg-gensymbols makes: $(cat "$E2E_DIR/diff")"
done
grep -qx "libskerrow 1 libskerrow1 (>= $version)" <(control_file libskerrow1 shlibs) ||
    fail "libskerrow1 shlibs: $(control_file libskerrow1 shlibs)"
[[ "$(field libskerrow-gl1 Depends)" == *"libskerrow1 (>= $version)"* ]] ||
    fail "libskerrow-gl1 Depends: $(field libskerrow-gl1 Depends)"
[ "$(field libskerrow-dev Section)" = libdevel ] || fail "libskerrow-dev Section"
[[ "$(field libskerrow-dev Depends)" == "libskerrow1 (= $version), libskerrow-gl1 (= $version), libgl-dev" ]] ||
    fail "libskerrow-dev Depends: $(field libskerrow-dev Depends)"
holds libskerrow-dev /usr/include/skerrow/common.h /usr/include/skerrow/mesh.h \
    /usr/include/skerrow/tilemap.h /usr/include/skerrow/tilemap_gl.h /usr/include/skerrow/version.h \
    $lib/libskerrow.so $lib/libskerrow.a $lib/libskerrow-gl.so $lib/libskerrow-gl.a \
    $lib/cmake/Skerrow/SkerrowConfig.cmake $lib/cmake/Skerrow/SkerrowConfigVersion.cmake \
    $lib/pkgconfig/skerrow.pc $lib/pkgconfig/skerrow-gl.pc \
    /usr/share/doc/libskerrow-dev/README.md /usr/share/doc/libskerrow-dev/examples/load.c \
    /usr/share/doc/libskerrow-dev/examples/CMakeLists.txt

# A manual page for every function the headers export, found by its name, without a warning,
# whose synopsis holds the function as its header declares it.
dev="$E2E_DIR/dev"
for package in libskerrow1 libskerrow-gl1 libskerrow-dev; do
    dpkg-deb -x "$(deb $package)" "$dev"
done
declarations=$(awk '/^SKR_API /, /;/' "$dev"/usr/include/skerrow/*.h | tr '\n' ' ' |
    sed 's/;/;\n/g; s/ \+/ /g' | sed 's/^ *SKR_API //' | grep '(')
[ "$(wc -l <<<"$declarations")" -ge 17 ] || fail "the headers declare: $declarations"
while read -r declaration; do
    name=$(sed 's/(.*//; s/.*[ *]//' <<<"$declaration")
    page=$(MANWIDTH=200 man --warnings -M "$dev/usr/share/man" 3 "$name" 2>"$E2E_DIR/man.err") ||
        fail "no manual page for $name: $(cat "$E2E_DIR/man.err")"
    [ -s "$E2E_DIR/man.err" ] && fail "the manual page of $name: $(cat "$E2E_DIR/man.err")"
    synopsis=$(awk '/^SYNOPSIS/ { on = 1; next } /^[A-Z]/ { on = 0 } on' <<<"$page" | tr '\n' ' ' |
        sed 's/ \+/ /g')
    [[ "$synopsis" == *"$declaration"* ]] ||
        fail "the manual page of $name does not give '$declaration' in its synopsis"
done <<<"$declarations"

for package in $packages; do
    lintian --no-cfg "$(deb $package)" >"$E2E_DIR/lintian" 2>&1
    grep '^E: ' "$E2E_DIR/lintian" && fail "lintian errors in $package"
    echo "lintian $package:"
    grep -v 'root privileges' "$E2E_DIR/lintian"
done

# Every file carries the changelog's date, and the packages are the same to the byte when built
# from another checkout, in a folder of another length, its files of another time, into its own
# build-package folder; and from the release tarball, which holds the tree as committed (so
# only when nothing differs from it here).
date=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$source_dir/packaging/changelog" | head -n 1)" '+%Y-%m-%d %H:%M:%S')
times=$(dpkg-deb --fsys-tarfile "$(deb libskerrow-dev)" | tar -tv --full-time --utc | awk '{ print $4, $5 }' | sort -u)
[ "$times" = "$date" ] || fail "the files of libskerrow-dev carry $times, not $date"
(cd "$build" && sha256sum -- *.deb) >"$E2E_DIR/sums"
other="$E2E_DIR/a-checkout-in-a-folder-of-another-length/skerrow"
mkdir -p "$other"
if git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        (cd "$source_dir" && tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$other"
else
    tar -C "$source_dir" --exclude='./build*' --exclude=./node_modules -cf - . | tar -xf - -C "$other"
fi
find "$other" -type f -exec touch -d '2001-02-03' {} +
make_package "$other" "$other/build-package"
(cd "$other/build-package" && sha256sum -c --quiet "$E2E_DIR/sums") ||
    fail "the packages built in another checkout differ"
if [ -z "$(git -C "$source_dir" status --porcelain 2>/dev/null)" ] &&
    git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null; then
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$source_dir" dist DIST_DIR="$E2E_DIR" \
        >"$E2E_DIR/dist.log" 2>&1 || fail "make dist: $(tail -n 5 "$E2E_DIR/dist.log")"
    mkdir -p "$E2E_DIR/release"
    tar -xzf "$E2E_DIR/skerrow-$version.tar.gz" -C "$E2E_DIR/release"
    make_package "$E2E_DIR/release/skerrow-$version" "$E2E_DIR/release/packages"
    (cd "$E2E_DIR/release/packages" && sha256sum -c --quiet "$E2E_DIR/sums") ||
        fail "the packages built from the release tarball differ"
else
    echo "the release tarball holds the committed tree, which differs from this one: not compared"
fi

# The game, unpacked, runs from another folder.
root="$E2E_DIR/unpacked"
dpkg-deb -x "$(deb skerrow)" "$root"
readelf -S "$root/usr/lib/games/skerrow/skerrow" | grep -Eq '\.(symtab|debug_info)' &&
    fail "the program is not stripped"
check_launcher_runs "$root/usr/games/skerrow"

# The tools, unpacked with the library packages and without the game, draw their samples with
# their own font.
for package in skerrow-tools libskerrow1 libskerrow-gl1; do
    dpkg-deb -x "$(deb $package)" "$tools"
done
export LD_LIBRARY_PATH=$tools$lib
(cd / && "$tools/usr/bin/skerrow-mapview" --png "$E2E_DIR/map.png" \
    "$tools/usr/share/skerrow-tools/islands.fmp") 2>"$E2E_DIR/stderr" ||
    fail "the unpacked map viewer failed: $(cat "$E2E_DIR/stderr")"
[ -s "$E2E_DIR/map.png" ] || fail "the unpacked map viewer drew nothing"
"$tools/usr/bin/skerrow-meshview" --help | grep -qxF "Sample files: $tools/usr/share/skerrow-tools" ||
    fail "the unpacked mesh viewer does not name its samples"
"$tools/usr/bin/skerrow-convert" "$tools/usr/share/skerrow-tools/planet.3ds" "$E2E_DIR/planet.glb" \
    2>"$E2E_DIR/stderr" || fail "the unpacked converter failed: $(cat "$E2E_DIR/stderr")"
unset LD_LIBRARY_PATH

# A program built against the unpacked library packages, as find_package and pkg-config find
# them there; 1.0's interface in their headers and libraries.
cmake -S "$source_dir/examples" -B "$E2E_DIR/example" -DCMAKE_PREFIX_PATH="$dev/usr" \
    >"$E2E_DIR/example.log" 2>&1 && cmake --build "$E2E_DIR/example" >>"$E2E_DIR/example.log" 2>&1 ||
    fail "the example against the unpacked -dev tree: $(tail -n 10 "$E2E_DIR/example.log")"
out=$(LD_LIBRARY_PATH=$dev$lib "$E2E_DIR/example/skerrow-example" \
    "$SKERROW_GAME_DIR/samples/planet.3ds" "$SKERROW_GAME_DIR/samples/islands.fmp") ||
    fail "the example failed: $out"
grep -q '^object .*: [0-9]* vertices, [0-9]* faces$' <<<"$out" || fail "the example says '$out'"
# Under /usr the pkg-config files name their folders as they are, which pkg-config leaves out
# of the flags as its own; moved by a variable of its own, a program builds against them.
export PKG_CONFIG_PATH=$dev$lib/pkgconfig
flags=$(pkg-config --cflags --libs skerrow-gl) || fail "pkg-config skerrow-gl failed"
[[ "$flags" != *..* && "$flags" != *-I* && "$flags" != *-L* ]] ||
    fail "the unpacked skerrow-gl.pc gives '$flags'"
[ "$(pkg-config --variable=includedir skerrow)" = /usr/include ] ||
    fail "skerrow.pc's includedir: $(pkg-config --variable=includedir skerrow)"
[ "$(pkg-config --variable=libdir skerrow)" = $lib ] ||
    fail "skerrow.pc's libdir: $(pkg-config --variable=libdir skerrow)"
cc -std=c99 "$source_dir/examples/load.c" \
    $(pkg-config --define-variable=prefix="$dev/usr" --cflags --libs skerrow) \
    -o "$E2E_DIR/pc-example" 2>"$E2E_DIR/cc.log" || fail "cc with pkg-config: $(cat "$E2E_DIR/cc.log")"
unset PKG_CONFIG_PATH
bash "$source_dir/tests/library/abi.sh" "$source_dir/tests/library/abi-1.0-lp64.txt" \
    "$dev/usr/include" "$dev$lib" >"$E2E_DIR/abi.log" 2>&1 || fail "$(cat "$E2E_DIR/abi.log")"

# The source package: the tree at its top, without the build folders.
(cd "$build" && cpack --config CPackSourceConfig.cmake >"$E2E_DIR/source.log" 2>&1) ||
    fail "the source package: $(tail -n 5 "$E2E_DIR/source.log")"
tar -tzf "$build/skerrow-$version.tar.gz" >"$E2E_DIR/source-files"
grep -qx "skerrow-$version/CMakeLists.txt" "$E2E_DIR/source-files" ||
    fail "the source package does not hold skerrow-$version/CMakeLists.txt: $(head -n 3 "$E2E_DIR/source-files")"
grep -E "^skerrow-$version/(build|\.git)" "$E2E_DIR/source-files" | head -n 3 | grep . &&
    fail "the source package holds build folders or git's files"
pass "$(cd "$build" && echo *.deb)"
