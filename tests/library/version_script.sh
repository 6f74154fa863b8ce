# The build's check of the symbols files against the headers (library/version_script.cmake), on
# copies with one fault each: the build stops, naming the function, for a function declared for
# export without a line, a line that names no declared function, a private function without a
# line, and a public one listed as private. The files as they stand pass.
#   version_script.sh SOURCE_DIR
source "$(dirname "$0")/../e2e/lib.sh"

source_dir=$1
work=$E2E_DIR

# Runs the check on the files of folder $1 (a copy of include/skerrow and library/), for libskerrow.
run_check() {
    local tree=$1
    cmake -DSYMBOLS="$tree/library/libskerrow1.symbols" \
        -DOTHER_SYMBOLS="$tree/library/libskerrow-gl1.symbols" \
        "-DHEADERS=$tree/include/common.h;$tree/include/mesh.h;$tree/include/tilemap.h" \
        "-DPRIVATE_HEADERS=$tree/library/internal.h;$tree/library/tilemap_internal.h" \
        -DOUTPUT="$tree/skr.map" -P "$source_dir/library/version_script.cmake" >"$tree/log" 2>&1
}

# Copies the files into folder $1.
fresh_tree() {
    mkdir -p "$1/include" "$1/library"
    cp "$source_dir"/include/skerrow/*.h "$1/include/"
    cp "$source_dir"/library/*.h "$source_dir"/library/*.symbols "$1/library/"
}

fresh_tree "$work/as-is"
run_check "$work/as-is" || fail "the files as they stand: $(cat "$work/as-is/log")"
grep -q '^SKERROW_1.0 {' "$work/as-is/skr.map" || fail "no SKERROW_1.0 node: $(cat "$work/as-is/skr.map")"

# Each case: a name, the file to change, the sed expression, and what the message must name.
while IFS='|' read -r name file change named; do
    tree=$work/$name
    fresh_tree "$tree"
    sed -i "$change" "$tree/$file"
    cmp -s "$tree/$file" "$source_dir/${file/include/include/skerrow}" && fail "$name: the change changed nothing"
    run_check "$tree" && fail "$name: the check passed"
    grep -q "$named" "$tree/log" || fail "$name: the message does not name $named: $(cat "$tree/log")"
done <<'CASES'
declared without a line|include/mesh.h|$a SKR_API int skr_mesh_count(const skr_mesh *mesh);|skr_mesh_count is declared with SKR_API but has no line
a line naming nothing|library/libskerrow1.symbols|$a \ skr_mesh_count@SKERROW_1.1 1.1|skr_mesh_count@SKERROW_1.1: no header
private without a line|library/internal.h|$a SKR_PRIVATE int skr_count(void);|skr_count is marked SKR_PRIVATE but has no line
public under the private node|library/libskerrow1.symbols|s/^ skr_mesh_walk@SKERROW_1.0 1.1$/ skr_mesh_walk@SKERROW_PRIVATE 1.1 1/|skr_mesh_walk is declared with SKR_API but listed under SKERROW_PRIVATE
CASES
pass
