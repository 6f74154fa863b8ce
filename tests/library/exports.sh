# The shared libraries as the dynamic linker and a packager see them: each exports the skr_
# functions its headers declare and nothing else, names its SONAME, and needs no C++ runtime
# (unless built with the sanitizers, whose runtimes need it).
#   exports.sh INCLUDE_DIR LIBSKERROW LIBSKERROW_GL plain|sanitized
set -u
include=$1 build_kind=$4
fail() {
    echo "FAIL [exports]: $*" >&2
    exit 1
}

# The functions a header declares for export.
declared() {
    grep -ho '^SKR_API [^(]*(' "$@" | sed 's/($//; s/.*[ *]//' | sort
}

check() {
    local library=$1 soname=$2
    shift 2
    [ -f "$library" ] || fail "no $library"
    local exported
    exported=$(nm -D --defined-only "$library" | awk '{ print $3 }' | sort)
    [ -n "$exported" ] || fail "$library exports nothing"
    local other
    other=$(grep -v '^skr_' <<<"$exported")
    [ -z "$other" ] || fail "$library exports more than skr_ symbols: $(echo $other)"
    [ "$exported" = "$(declared "$@")" ] ||
        fail "$library exports $(echo $exported), its headers declare $(echo $(declared "$@"))"
    readelf -d "$library" | grep -q "(SONAME).*\[$soname\]" ||
        fail "$library: $(readelf -d "$library" | grep SONAME)"
    if [ "$build_kind" = plain ] && readelf -d "$library" | grep '(NEEDED)' | grep -q 'libstdc++'; then
        fail "$library needs the C++ runtime"
    fi
    [ "$(readlink "$(dirname "$library")/$soname")" = "$(basename "$library")" ] ||
        fail "$soname does not name $(basename "$library")"
    echo "$(basename "$library"): SONAME $soname, exports $(echo $exported)"
}

check "$2" libskerrow.so.1 "$include"/skerrow/common.h "$include"/skerrow/mesh.h \
    "$include"/skerrow/tilemap.h
check "$3" libskerrow-gl.so.1 "$include"/skerrow/tilemap_gl.h
readelf -d "$3" | grep '(NEEDED)' | grep -q 'libskerrow.so.1' || fail "libskerrow-gl does not need libskerrow"
echo "PASS [exports]"
