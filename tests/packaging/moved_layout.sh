# A packager's own layout: the three folders moved with -DNAME=dir (no type, as packagers write
# it) stay relative to the prefix, and the installed launcher finds the moved program and data,
# in a folder whose name holds a quote and shell code that nothing runs; then the same with the
# data folder given as an absolute path.
source "$(dirname "$0")/../e2e/lib.sh"

build="$E2E_DIR/build"
prefix="$E2E_DIR/prefix"
ran="$E2E_DIR/ran"
data="share/skerrow's data \$(touch $ran) \`touch $ran\`"
# Configured from inside the build folder, where a relative folder made absolute would land.
mkdir -p "$build"
(cd "$build" && cmake -S "$SKERROW_SOURCE_DIR" -B . -DBUILD_TESTING=OFF \
    -DSKERROW_INSTALL_GAMESDIR=bin -DSKERROW_INSTALL_LIBDIR=libexec/skerrow \
    -DSKERROW_INSTALL_DATADIR="$data") >"$E2E_DIR/cmake.log" 2>&1 ||
    fail "configure failed: $(tail -n 5 "$E2E_DIR/cmake.log")"
for entry in GAMESDIR:PATH=bin LIBDIR:PATH=libexec/skerrow "DATADIR:PATH=$data"; do
    grep -qxF "SKERROW_INSTALL_$entry" "$build/CMakeCache.txt" ||
        fail "cache has $(grep "SKERROW_INSTALL_${entry%%:*}" "$build/CMakeCache.txt")"
done
cmake --build "$build" -j "${SKERROW_PACKAGE_JOBS:-2}" >"$E2E_DIR/build.log" 2>&1 ||
    fail "build failed: $(tail -n 20 "$E2E_DIR/build.log")"
cmake --install "$build" --prefix "$prefix" >"$E2E_DIR/install.log" 2>&1 ||
    fail "install failed: $(tail -n 5 "$E2E_DIR/install.log")"
[ -x "$prefix/libexec/skerrow/skerrow" ] || fail "no program in libexec/skerrow"
[ -f "$prefix/$data/media/Sat.tga" ] || fail "no data in $data"
check_launcher_runs "$prefix/bin/skerrow"

# The data folder made absolute, as a packager may: the launcher names it as it stands.
absolute="$E2E_DIR/opt/d\$(touch $ran)/it's data"
(cd "$build" && cmake -DSKERROW_INSTALL_DATADIR="$absolute" .) >>"$E2E_DIR/cmake.log" 2>&1 ||
    fail "configure failed: $(tail -n 5 "$E2E_DIR/cmake.log")"
cmake --build "$build" -j "${SKERROW_PACKAGE_JOBS:-2}" >>"$E2E_DIR/build.log" 2>&1 ||
    fail "build failed: $(tail -n 20 "$E2E_DIR/build.log")"
cmake --install "$build" --prefix "$E2E_DIR/prefix2" >>"$E2E_DIR/install.log" 2>&1 ||
    fail "install failed: $(tail -n 5 "$E2E_DIR/install.log")"
[ -f "$absolute/media/Sat.tga" ] || fail "no data in $absolute"
check_launcher_runs "$E2E_DIR/prefix2/bin/skerrow"
[ ! -e "$ran" ] || fail "something ran the shell code in the data folder's name"
pass "bin/, libexec/skerrow/, $data/, then $absolute"
