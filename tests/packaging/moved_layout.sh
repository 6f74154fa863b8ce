# A packager's own layout: the three folders moved with -DNAME=dir (no type, as packagers write
# it) stay relative to the prefix, and the installed launcher finds the moved program and data.
source "$(dirname "$0")/../e2e/lib.sh"

build="$E2E_DIR/build"
prefix="$E2E_DIR/prefix"
# Configured from inside the build folder, where a relative folder made absolute would land.
mkdir -p "$build"
(cd "$build" && cmake -S "$SKERROW_SOURCE_DIR" -B . -DBUILD_TESTING=OFF \
    -DSKERROW_INSTALL_GAMESDIR=bin -DSKERROW_INSTALL_LIBDIR=libexec/skerrow \
    -DSKERROW_INSTALL_DATADIR=share/skerrow-data) >"$E2E_DIR/cmake.log" 2>&1 ||
    fail "configure failed: $(tail -n 5 "$E2E_DIR/cmake.log")"
for entry in GAMESDIR:PATH=bin LIBDIR:PATH=libexec/skerrow DATADIR:PATH=share/skerrow-data; do
    grep -qx "SKERROW_INSTALL_$entry" "$build/CMakeCache.txt" ||
        fail "cache has $(grep "SKERROW_INSTALL_${entry%%:*}" "$build/CMakeCache.txt")"
done
cmake --build "$build" -j "${SKERROW_PACKAGE_JOBS:-2}" >"$E2E_DIR/build.log" 2>&1 ||
    fail "build failed: $(tail -n 20 "$E2E_DIR/build.log")"
cmake --install "$build" --prefix "$prefix" >"$E2E_DIR/install.log" 2>&1 ||
    fail "install failed: $(tail -n 5 "$E2E_DIR/install.log")"
[ -x "$prefix/libexec/skerrow/skerrow" ] || fail "no program in libexec/skerrow"
[ -f "$prefix/share/skerrow-data/media/Sat.tga" ] || fail "no data in share/skerrow-data"
check_launcher_runs "$prefix/bin/skerrow"
pass "bin/, libexec/skerrow/, share/skerrow-data/"
