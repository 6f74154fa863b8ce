# The shared libraries as the dynamic linker and a packager see them: each names its SONAME,
# exports the functions its headers declare, each under a release's version node, and besides
# them only what library/ marks SKR_PRIVATE, under SKERROW_PRIVATE; needs no C++ runtime (unless
# built with the sanitizers, whose runtimes need it). A program linked against 1.0's libraries,
# whose functions had no version nodes, runs with them.
#   exports.sh SOURCE_DIR LIBSKERROW LIBSKERROW_GL plain|sanitized VERSION
source "$(dirname "$0")/../e2e/lib.sh"

source_dir=$1 build_kind=$4 version=$5
include=$source_dir/include
work=$E2E_DIR

# The functions the files mark with $1 (SKR_API, SKR_PRIVATE) at the start of a declaration.
declared() {
    local marker=$1
    shift
    grep -ho "^$marker [^(]*(" "$@" | sed 's/($//; s/.*[ *]//' | sort
}

check() {
    local library=$1 soname=$2
    shift 2
    [ -f "$library" ] || fail "no $library"
    local exported
    exported=$(nm -D --defined-only --with-symbol-versions "$library" | awk '$2 != "A" { print $3 }')
    [ -n "$exported" ] || fail "$library exports nothing"
    local unversioned
    unversioned=$(grep -v '@@' <<<"$exported")
    [ -z "$unversioned" ] || fail "$library exports without a version node: $(echo $unversioned)"
    local public private other
    public=$(grep -E '@@SKERROW_[0-9]+\.[0-9]+$' <<<"$exported" | sed 's/@@.*//' | sort)
    private=$(grep '@@SKERROW_PRIVATE$' <<<"$exported" | sed 's/@@.*//' | sort)
    other=$(grep -vE '@@SKERROW_([0-9]+\.[0-9]+|PRIVATE)$' <<<"$exported")
    [ -z "$other" ] || fail "$library exports under other nodes: $(echo $other)"
    [ "$public" = "$(declared SKR_API "$@")" ] ||
        fail "$library exports $(echo $public), its headers declare $(echo $(declared SKR_API "$@"))"
    [ -z "$(comm -23 <(echo "$private") <(declared SKR_PRIVATE "$source_dir"/library/*.h))" ] ||
        fail "$library exports privately what library/ does not mark: $(echo $private)"
    readelf -d "$library" | grep -q "(SONAME).*\[$soname\]" ||
        fail "$library: $(readelf -d "$library" | grep SONAME)"
    if [ "$build_kind" = plain ] && readelf -d "$library" | grep '(NEEDED)' | grep -q 'libstdc++'; then
        fail "$library needs the C++ runtime"
    fi
    [ "$(readlink "$(dirname "$library")/$soname")" = "$(basename "$library")" ] ||
        fail "$soname does not name $(basename "$library")"
    echo "$(basename "$library"): SONAME $soname, exports $(echo $public), privately $(echo $private)"
}

check "$2" libskerrow.so.1 "$include"/skerrow/common.h "$include"/skerrow/mesh.h \
    "$include"/skerrow/tilemap.h
check "$3" libskerrow-gl.so.1 "$include"/skerrow/tilemap_gl.h
readelf -d "$3" | grep '(NEEDED)' | grep -q 'libskerrow.so.1' || fail "libskerrow-gl does not need libskerrow"

# Release 1.0's libraries as a program built against them knew them: its functions (from the
# table of 1.0's interface), without version nodes.
sanitize=""
[ "$build_kind" = sanitized ] && sanitize="-fsanitize=address,undefined"
mkdir -p "$work/1.0"
functions=$(sed -n 's/^function //p' "$source_dir/tests/library/abi-1.0-lp64.txt")
{
    echo 'int skr_version(void) { return 10000; }'
    for f in $functions; do
        [ "$f" = skr_version ] || [ "$f" = skr_tilemap_gl_upload ] || echo "void $f(void) {}"
    done
} >"$work/1.0/skerrow.c"
echo 'void skr_tilemap_gl_upload(void) {}' >"$work/1.0/skerrow-gl.c"
cc -shared -fPIC "$work/1.0/skerrow.c" -Wl,-soname,libskerrow.so.1 -o "$work/1.0/libskerrow.so.1" &&
    cc -shared -fPIC "$work/1.0/skerrow-gl.c" -Wl,-soname,libskerrow-gl.so.1 \
        -o "$work/1.0/libskerrow-gl.so.1" || fail "cannot build 1.0's libraries"
ln -s libskerrow.so.1 "$work/1.0/libskerrow.so"
ln -s libskerrow-gl.so.1 "$work/1.0/libskerrow-gl.so"
# A program that takes the address of every function of 1.0, so that each is bound at start.
{
    echo '#include <stdio.h>'
    echo 'int skr_version(void);'
    for f in $functions; do [ "$f" = skr_version ] || echo "void $f(void);"; done
    echo 'int main(void) {'
    echo '    void (*const used[])(void) = {'
    for f in $functions; do echo "        (void (*)(void))$f,"; done
    echo '    };'
    echo '    printf("%d %zu\n", skr_version(), sizeof used / sizeof used[0]);'
    echo '    return 0;'
    echo '}'
} >"$work/program.c"
cc $sanitize "$work/program.c" -L"$work/1.0" -Wl,--no-as-needed -lskerrow -lskerrow-gl \
    -o "$work/program-1.0" || fail "cannot build the program against 1.0's libraries"
out=$(LD_BIND_NOW=1 LD_LIBRARY_PATH=$(dirname "$2") "$work/program-1.0" 2>&1) ||
    fail "a program built against 1.0 does not run with these libraries: $out"
IFS=. read -r major minor patch <<<"$version"
[ "$out" = "$((major * 10000 + minor * 100 ${patch:++ patch})) $(wc -w <<<"$functions")" ] ||
    fail "a program built against 1.0 says '$out' with these libraries"

pass
