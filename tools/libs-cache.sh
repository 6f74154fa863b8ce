# The machine's cache of C libraries built from Debian's source packages for another target (the
# web page's now), shared by every checkout. Sourced by a target's build script, which defines
# what it builds and calls libs_cached; see tools/web/build-libs.
#
# Each build lives in ${XDG_CACHE_HOME:-~/.cache}/skerrow/libs/TARGET-KEY, KEY a hash of the
# target, the source packages and their versions, the toolchain's version and the text of the
# build script and of this file: a change to any of them builds anew beside the old ones, which
# stay for the checkouts that still use them. A build runs in a temporary folder beside its
# place and is renamed into place whole, under a lock, so two checkouts building at once never
# see a half-built folder, and the second takes the first's build. Dropping the cache
# (rm -rf ~/.cache/skerrow) only costs a rebuild.

# The cache's folder; XDG_CACHE_HOME counts only as an absolute path, as the XDG rules say.
libs_cache_root() {
    local base=${XDG_CACHE_HOME:-}
    case $base in
        /*) ;;
        *)
            [ -n "${HOME:-}" ] || { echo "libs: neither XDG_CACHE_HOME nor HOME is set" >&2; return 1; }
            base=$HOME/.cache
            ;;
    esac
    echo "$base/skerrow/libs"
}

# Fetches and unpacks the Debian source packages PACKAGE=VERSION... into DIR. The source lines
# are made from the machine's own apt sources, in a private apt configuration under DIR, so the
# system's apt state is left alone and no archive address is written here.
#   libs_fetch_sources DIR PACKAGE=VERSION...
libs_fetch_sources() {
    local dir=$1 apt_dir=$1/apt f
    shift
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    # deb-src twins of the machine's deb entries, in both formats apt reads.
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list \
            >"$apt_dir/sources.list.d/system.list"
    fi
    for f in /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
    done
    local apt_options=(-o "Dir::Etc::SourceList=/dev/null"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d" -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
    echo "libs: fetching the sources of $*" >&2
    apt-get "${apt_options[@]}" -qq update &&
        (cd "$dir" && apt-get "${apt_options[@]}" -qq source --download-only "$@" >/dev/null) &&
        (cd "$dir" && for dsc in *.dsc; do dpkg-source --no-check -x "$dsc" >/dev/null || exit 1; done) ||
        return 1
    rm -rf "$apt_dir"
}

# Prints the folder where TARGET's libraries are installed, building them first unless the cache
# holds them. BUILD is a function of the caller's, called as
#   BUILD SOURCES PREFIX STAGE
# in a temporary folder: SOURCES holds the unpacked source packages, one folder each; the
# libraries are built for PREFIX, their final place, and installed under STAGE as DESTDIR does
# (STAGE/PREFIX/lib/...). Its output goes to standard error.
#   libs_cached TARGET TOOLCHAIN BUILD PACKAGE=VERSION...
libs_cached() {
    local target=$1 toolchain=$2 build=$3
    shift 3
    local root key place
    root=$(libs_cache_root) || return 1
    key=$( {
        printf '%s\n' "$target" "$toolchain" "$@"
        cat "$0" "${BASH_SOURCE[0]}"
    } | sha256sum | cut -c1-16)
    place=$root/$target-$key
    if [ -d "$place" ]; then
        echo "$place"
        return 0
    fi
    mkdir -p "$root" || return 1
    # A subshell holds the lock on its descriptor until the build is in place or has failed.
    (
        flock -n 9 || { echo "libs: waiting for another build of $target-$key" >&2; flock 9; }
        [ -d "$place" ] && exit 0
        # Whatever a build killed before its end left is no one's now.
        rm -rf "$root/.$target-$key".*
        work=$(mktemp -d "$root/.$target-$key.XXXXXX") || exit 1
        trap 'rm -rf "$work"' EXIT
        mkdir "$work/src" "$work/stage"
        libs_fetch_sources "$work/src" "$@" >&2 || exit 1
        "$build" "$work/src" "$place" "$work/stage" >&2 || exit 1
        [ -d "$work/stage$place" ] || { echo "libs: the $target build installed nothing" >&2; exit 1; }
        {
            echo "Built $(date -u +%Y-%m-%dT%H:%M:%SZ) for $target with $toolchain from:"
            printf '  %s\n' "$@"
        } >"$work/stage$place/BUILT-FROM"
        mv -T "$work/stage$place" "$place"
    ) 9>"$root/$target-$key.lock" || return 1
    echo "$place"
}
