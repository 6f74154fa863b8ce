# The installed desktop entry, metainfo, manual page and icons, as the desktop's own tools read
# them: each passes its validator without a warning that matters, and the icons are the sizes
# their folders say, drawn on a transparent ground.
source "$(dirname "$0")/../e2e/lib.sh"

build=$1
root="$E2E_DIR/root"
DESTDIR=$root cmake --install "$build" --prefix /usr >"$E2E_DIR/install.log" 2>&1 ||
    fail "cmake --install failed"
share=$root/usr/share
id=example.skerrow.Skerrow

desktop=$share/applications/$id.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "desktop entry categories"
grep -qx "Icon=$id" "$desktop" || fail "desktop entry icon"
grep -qx 'Exec="/usr/games/skerrow" --quiet --windowed' "$desktop" || fail "no windowed action"
grep -qx 'Exec="/usr/games/skerrow" --quiet --fullscreen' "$desktop" || fail "no full-screen action"

# Only the note that .example is not a top-level domain it knows may remain.
metainfo=$share/metainfo/$id.metainfo.xml
out=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1) ||
    fail "appstreamcli validate: $out"
remaining=$(grep -E '^[EWI]: ' <<<"$out" | grep -v "cid-maybe-not-rdns $id")
[ -z "$remaining" ] || fail "appstreamcli validate: $remaining"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch the desktop entry"
# Nothing on the network: the project keeps no site for an address to stay true.
grep -nE '(https?|ftp)://' "$metainfo" && fail "metainfo refers to the network"

man=$share/man/man6/skerrow.6.gz
out=$(MANWIDTH=80 man --warnings -l "$man" 2>&1 >"$E2E_DIR/man.txt") || fail "man: $out"
[ -z "$out" ] || fail "man page warnings: $out"
for section in SYNOPSIS OPTIONS CONTROLS FILES ENVIRONMENT 'EXIT STATUS'; do
    grep -q "^$section" "$E2E_DIR/man.txt" || fail "man page has no $section"
done
grep -q '/usr/share/games/skerrow/' "$E2E_DIR/man.txt" || fail "man page names no data folder"

sizes=""
for icon in "$share"/icons/hicolor/*/apps/$id.png; do
    folder=$(basename "$(dirname "$(dirname "$icon")")")
    size=${folder%%x*}
    [ "$(identify -format '%m %wx%h' "$icon")" = "PNG ${size}x$size" ] ||
        fail "$icon is $(identify -format '%m %wx%h' "$icon")"
    # Clear corners, an opaque planet in the middle.
    corner=$(convert "$icon" -format '%[fx:p{0,0}.a + p{w-1,h-1}.a]' info:)
    centre=$(convert "$icon" -format '%[fx:p{int(w*0.46),int(h*0.54)}.a]' info:)
    awk -v c="$corner" -v m="$centre" 'BEGIN { exit !(c == 0 && m > 0.99) }' ||
        fail "$folder icon: corners $corner, centre $centre"
    sizes="$sizes $size"
done
[ "$sizes" != "" ] || fail "no icons"
for size in 16 32 48 256; do
    [[ " $sizes " == *" $size "* ]] || fail "no ${size}x$size icon"
done

# At 16 pixels the ring still shows left of the planet and the satellite stays gold.
icon16=$share/icons/hicolor/16x16/apps/$id.png
ring=$(convert "$icon16" -format '%[fx:p{1,8}.a]' info:)
gold=$(convert "$icon16" -format '%[fx:p{12,4}.r - p{12,4}.b]' info:)
awk -v r="$ring" -v g="$gold" 'BEGIN { exit !(r > 0.5 && g > 0.3) }' ||
    fail "16 px icon: ring alpha $ring, satellite red-blue $gold"
pass "validated; icons:$sizes"
