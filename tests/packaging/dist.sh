# `make dist`: the committed tree as a release tarball skerrow-VERSION.tar.gz, the same bytes when
# made again, whose files the copyright file's patterns name; unpacked (no .git), its format
# check still checks every C and C++ file and fails on a file out of format, and its libraries
# build on their own.
#   dist.sh VERSION
source "$(dirname "$0")/../e2e/lib.sh"

version=$1
source_dir=$SKERROW_SOURCE_DIR
run_make() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make "$@"
}

# A release tarball cannot make another one.
if ! git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null; then
    echo "SKIP [dist]: $source_dir is no git repository"
    exit 77
fi
mkdir -p "$E2E_DIR/one" "$E2E_DIR/two"
for folder in one two; do
    run_make -C "$source_dir" dist DIST_DIR="$E2E_DIR/$folder" >"$E2E_DIR/dist.log" 2>&1 ||
        fail "make dist failed: $(tail -n 5 "$E2E_DIR/dist.log")"
done
tarball=$E2E_DIR/one/skerrow-$version.tar.gz
[ -f "$tarball" ] || fail "no skerrow-$version.tar.gz"
cmp -s "$tarball" "$E2E_DIR/two/skerrow-$version.tar.gz" || fail "two runs of make dist differ"

# The committed tree, no more and no less, under skerrow-VERSION/.
tar -tzf "$tarball" | grep -v '/$' | sed "s|^skerrow-$version/||" | sort >"$E2E_DIR/files"
git -C "$source_dir" ls-tree -r --name-only HEAD | sort >"$E2E_DIR/committed"
diff -q "$E2E_DIR/committed" "$E2E_DIR/files" >/dev/null ||
    fail "the tarball is not the committed tree: $(diff "$E2E_DIR/committed" "$E2E_DIR/files" | head -n 5)"

# The copyright file's patterns name files of the source, as Debian's format wants: each matches
# one at least, and the screenshots, which show the DejaVu glyphs, have the fonts' notice.
patterns=$(awk '/^Files:/ { sub(/^Files:/, ""); on = 1 } /^[^ ]/ && !/^Files:/ { on = 0 }
    on { print }' "$source_dir/packaging/copyright" | tr ' ' '\n' | grep .)
while read -r pattern; do
    matched=""
    while read -r file; do
        # shellcheck disable=SC2053 # the pattern is a glob
        if [[ $file == $pattern ]]; then
            matched=$file
            break
        fi
    done <"$E2E_DIR/files"
    [ -n "$matched" ] || fail "packaging/copyright names $pattern, which no file of the source is"
done <<<"$patterns"
grep -qx 'Files: docs/\*.png' "$source_dir/packaging/copyright" ||
    fail "packaging/copyright gives the screenshots no notice of their own"

tar -xzf "$tarball" -C "$E2E_DIR"
tree=$E2E_DIR/skerrow-$version
[ -e "$tree/.git" ] && fail "the tarball holds .git"
expected=$(grep -cE '\.(cpp|h|c)$' "$E2E_DIR/committed")
out=$(run_make -C "$tree" format-check 2>&1) || fail "format-check of the release: $out"
grep -qx "format: the $expected C and C++ files follow .clang-format" <<<"$out" ||
    fail "format-check of the release says: $out"
echo 'int  broken ( ) ;' >>"$tree/mesh/mesh3ds.h"
run_make -C "$tree" format-check >"$E2E_DIR/format.log" 2>&1 &&
    fail "format-check of the release passed a file out of format"
grep -q 'mesh/mesh3ds.h' "$E2E_DIR/format.log" || fail "format-check named no file: $(cat "$E2E_DIR/format.log")"

cmake -S "$tree" -B "$E2E_DIR/build" -DSKERROW_LIBRARIES_ONLY=ON >"$E2E_DIR/build.log" 2>&1 &&
    cmake --build "$E2E_DIR/build" -j "${SKERROW_PACKAGE_JOBS:-2}" >>"$E2E_DIR/build.log" 2>&1 ||
    fail "the release's libraries did not build: $(tail -n 10 "$E2E_DIR/build.log")"
[ -f "$E2E_DIR/build/library/libskerrow.so.1" ] || fail "no libskerrow.so.1"
[ -z "$(find "$E2E_DIR/build" -name skerrow -type f -perm -u+x)" ] || fail "the game was built too"
pass "skerrow-$version.tar.gz, $expected C and C++ files"
