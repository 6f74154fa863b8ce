# A program of one's own on the readers, as a developer builds it: examples/ from an install into
# a prefix of its own (the three library packages' components), with find_package (in C, again
# as C++, and against the static libraries), with pkg-config, and with add_subdirectory of the
# source tree (libraries only); then from the same prefix moved elsewhere. Each program reads the
# viewers' samples and must say what the mesh and tile-map modules say of them. The README shows
# the same example.
#   consumer.sh BUILD_DIR MESHVIEW MAPVIEW
source "$(dirname "$0")/../e2e/lib.sh"

build=$1 meshview=$2 mapview=$3
source_dir=$SKERROW_SOURCE_DIR
mesh=$SKERROW_GAME_DIR/samples/planet.3ds
map=$SKERROW_GAME_DIR/samples/islands.fmp
jobs=${SKERROW_PACKAGE_JOBS:-2}

# What the modules say, through the viewers' figures.
figure() {
    sed -n "s/^$2: //p" "$1"
}
"$meshview" --quiet --info "$mesh" >"$E2E_DIR/mesh.info" || fail "meshview --info failed"
"$mapview" --info "$map" >"$E2E_DIR/map.info" || fail "mapview --info failed"
m=$E2E_DIR/mesh.info t=$E2E_DIR/map.info
expected="object $(figure "$m" name): $(figure "$m" vertex_count) vertices, $(figure "$m" face_count) faces
map: $(figure "$t" map_width) x $(figure "$t" map_height) cells, $(figure "$t" block_count) blocks, $(figure "$t" anim_count) animations"

# Runs a built example on the samples; $1 the program, $2 how it was built.
check_example() {
    local out
    out=$("$1" "$mesh" "$map" 2>"$E2E_DIR/example.err") ||
        fail "$2: the example failed: $(cat "$E2E_DIR/example.err")"
    [ "$out" = "$expected" ] || fail "$2: the example says '$out', not '$expected'"
    [ -s "$E2E_DIR/example.err" ] && fail "$2: the example wrote '$(cat "$E2E_DIR/example.err")'"
    "$1" "$mesh" "$E2E_DIR/none.fmp" >/dev/null 2>"$E2E_DIR/example.err" && fail "$2: no map loaded"
    grep -qx "$E2E_DIR/none.fmp: cannot open the file: No such file or directory" \
        "$E2E_DIR/example.err" || fail "$2: refused map said '$(cat "$E2E_DIR/example.err")'"
}

# Configures and builds examples/ in folder $1 with the cmake arguments after it.
build_example() {
    local folder=$1
    shift
    cmake -S "$source_dir/examples" -B "$folder" "$@" >"$folder.log" 2>&1 ||
        fail "configuring $(basename "$folder"): $(tail -n 8 "$folder.log")"
    cmake --build "$folder" -j "$jobs" >>"$folder.log" 2>&1 ||
        fail "building $(basename "$folder"): $(tail -n 15 "$folder.log")"
}

strict_c="-std=c99 -Wall -Wextra -Werror -pedantic"
strict_cxx="-Wall -Wextra -Werror -pedantic"

# The README shows the example as it is.
awk '/^    \/\/ Reads a 3DS mesh and an FMP tile map/ { on = 1 }
    on && /^[^ ]/ { exit } on { sub(/^    /, ""); print }' "$source_dir/README.md" |
    sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$E2E_DIR/readme.c"
diff -q "$E2E_DIR/readme.c" "$source_dir/examples/load.c" >/dev/null ||
    fail "the README's example is not examples/load.c: $(diff "$E2E_DIR/readme.c" "$source_dir/examples/load.c" | head -n 5)"

# The library packages' components alone, into a prefix of their own.
prefix=$E2E_DIR/prefix
for component in libskerrow1 libskerrow-gl1 libskerrow-dev; do
    cmake --install "$build" --prefix "$prefix" --component $component >"$E2E_DIR/install.log" 2>&1 ||
        fail "installing $component: $(tail -n 5 "$E2E_DIR/install.log")"
done
[ -z "$(find "$prefix" -path '*games*' -o -name '*.tga' -o -name 'skerrow-*view')" ] ||
    fail "the library's components hold the game's files"
pc_dir=$(dirname "$(find "$prefix" -name skerrow.pc)")

build_example "$E2E_DIR/find" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$strict_c"
check_example "$E2E_DIR/find/skerrow-example" "find_package"
build_example "$E2E_DIR/cxx" -DCMAKE_PREFIX_PATH="$prefix" -DSKERROW_EXAMPLE_AS_CXX=ON \
    -DCMAKE_CXX_FLAGS="$strict_cxx"
check_example "$E2E_DIR/cxx/skerrow-example" "find_package, as C++"
build_example "$E2E_DIR/static" -DCMAKE_PREFIX_PATH="$prefix" -DSKERROW_USE_STATIC_LIBS=ON \
    -DCMAKE_C_FLAGS="$strict_c"
check_example "$E2E_DIR/static/skerrow-example" "find_package, static"
ldd "$E2E_DIR/static/skerrow-example" | grep -q libskerrow && fail "the static example needs libskerrow"

# The package's components and version: tilemap_gl links libskerrow-gl (static, with GL), a
# component it does not have or another major version is refused.
mkdir -p "$E2E_DIR/components"
cat >"$E2E_DIR/components/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(components C)
find_package(Skerrow ${WANT_VERSION} ${WANT_EXACT} REQUIRED COMPONENTS ${WANT})
add_executable(upload upload.c)
target_link_libraries(upload PRIVATE Skerrow::tilemap_gl)
CMAKE
cat >"$E2E_DIR/components/upload.c" <<'C'
#include <skerrow/tilemap_gl.h>
int main(void) {
    skr_error error;
    skr_tilemap *map = skr_tilemap_load_memory("", 0, &error);
    return map == NULL && skr_tilemap_gl_upload != NULL ? 0 : 1;
}
C
# Configures the project of components/ in folder $1 with the cmake arguments after it.
configure_components() {
    local folder=$E2E_DIR/$1
    shift
    cmake -S "$E2E_DIR/components" -B "$folder" -DCMAKE_PREFIX_PATH="$prefix" "$@" \
        >"$folder.log" 2>&1
}
for static in OFF ON; do
    configure_components "gl-$static" -DWANT=tilemap_gl -DWANT_VERSION=1.0 \
        -DSKERROW_USE_STATIC_LIBS=$static &&
        cmake --build "$E2E_DIR/gl-$static" >>"$E2E_DIR/gl-$static.log" 2>&1 ||
        fail "Skerrow::tilemap_gl (static $static): $(tail -n 10 "$E2E_DIR/gl-$static.log")"
    "$E2E_DIR/gl-$static/upload" || fail "the tilemap_gl program (static $static) failed"
done
configure_components lacking "-DWANT=mesh;nothing" -DWANT_VERSION=1.0 &&
    fail "a component Skerrow lacks was found"
grep -q 'nothing' "$E2E_DIR/lacking.log" || fail "the missing component is not named: $(cat "$E2E_DIR/lacking.log")"
# The versions a program may ask for: any of the same major version up to this one, EXACT as
# numbers (1.1 is 1.1.0), a range.
version=$(sed -n 's/^#define SKR_VERSION_STRING "\(.*\)"/\1/p' "$prefix/include/skerrow/version.h")
IFS=. read -r major minor patch <<<"$version"
first_exact=refused
[ "$minor.$patch" = 0.0 ] && first_exact=found
while read -r asked exact found; do
    [ "$exact" = - ] && exact=""
    if configure_components asked -DWANT=tilemap_gl "-DWANT_VERSION=$asked" \
        "-DWANT_EXACT=$exact"; then
        [ "$found" = found ] || fail "Skerrow $asked $exact was found in $version"
    else
        [ "$found" = refused ] || fail "Skerrow $asked $exact: $(tail -n 8 "$E2E_DIR/asked.log")"
        grep -q "version: $version" "$E2E_DIR/asked.log" ||
            fail "the version found is not named: $(cat "$E2E_DIR/asked.log")"
    fi
done <<VERSIONS
$major.0 - found
$major.$minor - found
$major.$minor EXACT found
$major.$minor.$patch EXACT found
$major.$minor.$((patch + 1)) - refused
$major.$((minor + 1)) - refused
$((major + 1)).0 - refused
$major.0...<$((major + 1)).0 - found
$major.0 EXACT $first_exact
VERSIONS

# pkg-config, as a Makefile would use it.
flags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs skerrow) || fail "pkg-config skerrow failed"
cc $strict_c "$source_dir/examples/load.c" $flags -o "$E2E_DIR/pc-example" 2>"$E2E_DIR/cc.log" ||
    fail "cc with pkg-config: $(cat "$E2E_DIR/cc.log")"
LD_LIBRARY_PATH=$(PKG_CONFIG_PATH=$pc_dir pkg-config --variable=libdir skerrow) \
    check_example "$E2E_DIR/pc-example" "pkg-config"
[ "$(PKG_CONFIG_PATH=$pc_dir pkg-config --modversion skerrow-gl)" = "$version" ] ||
    fail "skerrow-gl.pc and version.h name different versions"

# add_subdirectory of the source tree builds the libraries only: no GLFW, SDL2 or fonts looked for.
build_example "$E2E_DIR/subdir" -DSKERROW_SOURCE_TREE="$source_dir" -DCMAKE_C_FLAGS="$strict_c"
check_example "$E2E_DIR/subdir/skerrow-example" "add_subdirectory"
grep -Eq '^(glfw3|SDL2|GTest|benchmark)_DIR' "$E2E_DIR/subdir/CMakeCache.txt" &&
    fail "add_subdirectory looked for $(grep -Eo '^(glfw3|SDL2|GTest|benchmark)_DIR' "$E2E_DIR/subdir/CMakeCache.txt")"
grep -q 'DejaVu' "$E2E_DIR/subdir.log" && fail "add_subdirectory looked for the fonts"

# The prefix moved: both kinds of package file find it from their own place.
mv "$prefix" "$E2E_DIR/moved"
pc_dir=$(dirname "$(find "$E2E_DIR/moved" -name skerrow.pc)")
build_example "$E2E_DIR/find-moved" -DCMAKE_PREFIX_PATH="$E2E_DIR/moved"
check_example "$E2E_DIR/find-moved/skerrow-example" "find_package, moved prefix"
flags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs skerrow)
[[ "$flags" == *"$E2E_DIR/moved"* ]] || fail "skerrow.pc of the moved prefix says $flags"
cc $strict_c "$source_dir/examples/load.c" $flags -o "$E2E_DIR/pc-moved" || fail "cc, moved prefix"
LD_LIBRARY_PATH=$(PKG_CONFIG_PATH=$pc_dir pkg-config --variable=libdir skerrow) \
    check_example "$E2E_DIR/pc-moved" "pkg-config, moved prefix"
pass "find_package (C, C++, static), pkg-config, add_subdirectory; moved"
