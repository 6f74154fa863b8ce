# The interface of release 1.0 (the committed table tests/library/abi-1.0-lp64.txt) against a
# set of headers and shared libraries, as a C program built against them sees it: every function
# of 1.0 still declared and exported, every struct's size and alignment, every field's offset and
# size, every constant's value as 1.0 had them. The program is made from the table, a check a
# line, so every line is checked.
#   abi.sh TABLE INCLUDE_DIR LIBRARY_DIR [CFLAGS...]
source "$(dirname "$0")/../e2e/lib.sh"

table=$1 include=$2 libdir=$3
shift 3
# The table's sizes are those of the 64-bit data model Debian's 64-bit ports share.
if [ "$(getconf LONG_BIT)" != 64 ]; then
    echo "SKIP [abi]: the table is for LP64, this system's longs have $(getconf LONG_BIT) bits"
    exit 77
fi
program=$E2E_DIR/abi.c
{
    cat <<'C'
#include <stddef.h>
#include <stdio.h>

#include <skerrow/mesh.h>
#include <skerrow/tilemap.h>
#include <skerrow/tilemap_gl.h>

static int faults;
// Each function of 1.0 in turn: its address, taken through the program's link.
static void (*volatile function)(void);

static void check(const char *entry, long long a, long long b, long long was_a, long long was_b) {
    if (a != was_a || b != was_b) {
        printf("%s: %lld %lld, where 1.0 had %lld %lld\n", entry, a, b, was_a, was_b);
        faults++;
    }
}

int main(void) {
C
    awk '
        /^#/ || NF == 0 { next }
        { entry = $1 " " $2 }
        $1 == "function" {
            printf "    function = (void (*)(void))%s;\n", $2
            printf "    check(\"%s\", function != NULL, 0, 1, 0);\n", entry
            next
        }
        $1 == "struct" { printf "    check(\"%s\", sizeof(%s), _Alignof(%s), %s, %s);\n", entry, $2, $2, $3, $4; next }
        $1 == "field" {
            split($2, part, ".")
            printf "    check(\"%s\", offsetof(%s, %s), sizeof(((%s *)0)->%s), %s, %s);\n",
                entry, part[1], part[2], part[1], part[2], $3, $4
            next
        }
        $1 == "value" { printf "    check(\"%s\", (long long)(%s), 0, %s, 0);\n", entry, $2, $3; next }
        { printf "#error \"cannot read the line: %s\"\n", $0 }
    ' "$table"
    echo '    return faults != 0;'
    echo '}'
} >"$program"
lines=$(grep -cvE '^#|^$' "$table")
[ "$(grep -c '^    check(' "$program")" = "$lines" ] || fail "not every line of $table became a check"
cc -std=c11 -Wall -Wextra -Werror "$@" -I"$include" "$program" -L"$libdir" -lskerrow-gl -lskerrow \
    -o "$E2E_DIR/abi" 2>"$E2E_DIR/cc.log" || fail "1.0's interface does not build: $(cat "$E2E_DIR/cc.log")"
out=$(LD_LIBRARY_PATH=$libdir "$E2E_DIR/abi") || fail "changed since 1.0: $out"
pass "$lines entries of 1.0 as they were"
