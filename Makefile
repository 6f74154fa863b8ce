# Skerrow: set-up, build, play, test and package on Debian 12.
#   make play      installs what is missing, builds and starts the game
#   make test      installs what is missing, checks the formatting, builds and runs every test
#   make package   installs what is missing and builds the Debian packages: skerrow (the game),
#                  skerrow-tools, libskerrow1, libskerrow-gl1 and libskerrow-dev
#   make dist      writes the release tarball skerrow-VERSION.tar.gz of the committed tree
#   make format    formats the tracked C and C++ files with the committed .clang-format
#   make web       installs what is missing and builds the game as a web page in build-web/
#   make web-serve serves that page on 127.0.0.1 (WEB_PORT, default 8000), compressed
# Only these set-up targets install packages; a plain cmake build never does.

BUILD      ?= build
JOBS       ?= $(shell nproc)
# The tests mostly wait (on windows, clocks, sound devices): twice as many run at once as the
# build has jobs; a test that needs a processor of its own reserves it (PROCESSORS).
TEST_JOBS  ?= $(shell echo $$((2 * $(JOBS))))
CMAKE_ARGS ?=

# dpkg-dev: dpkg-buildflags for the hardened build, dpkg-shlibdeps for the packages' Depends;
# file: how CPack finds the programs and shared libraries a package holds.
# fonts-dejavu-core and -extra: the Sans Mono Bold and Sans Condensed Bold that mkmedia draws
# the font sheet and the logo with.
# libx11-dev: Xlib itself, which tells the game that its display is gone.
PACKAGE_PACKAGES = cmake g++ pkg-config libglfw3-dev libgl-dev libglu1-mesa-dev libsdl2-dev \
                libx11-dev libopenmpt-dev libstb-dev fonts-dejavu-core fonts-dejavu-extra dpkg-dev \
                file
# The build folder holds the tests too, so playing from it needs GoogleTest.
PLAY_PACKAGES = $(PACKAGE_PACKAGES) libgtest-dev libbenchmark-dev
# xfonts-base: the X core fonts that SDL's message boxes draw their text with under Xvfb.
# openbox, wmctrl: a real window manager, for what only shows with focus, EWMH and maximising.
# libglib2.0-bin: gio, which starts the installed desktop entry as a menu does.
# weston, xwayland: a Wayland desktop that runs the game through XWayland, as GNOME and KDE do.
# tiled: tmxrasterizer and tiled itself, which draw and read back the converter's TMX maps;
# libassimp-dev: assimp, which reads its glTF assets back (and the 3DS benchmark's files);
# nodejs: the glTF validator's (deps-node).
# strace: what the programs open and read, as the tests of one load per start count it.
TEST_PACKAGES = $(PLAY_PACKAGES) xvfb xauth xfonts-base xdotool x11-utils \
                x11-apps imagemagick desktop-file-utils appstream man-db lintian openbox wmctrl \
                weston xwayland clang-format libglib2.0-bin tiled libassimp-dev nodejs strace
EXTRA_PACKAGES = clang libclang-rt-14-dev valgrind
# The web page: emscripten (which brings node) builds it, apt-get source and dpkg-source fetch
# and unpack the libraries' Debian sources, brotli and gzip write the compressed copies a server
# sends, chromium runs its tests and curl asks the page's server what a client would. npm comes
# with some builds of node and conflicts with Debian's npm there, so it is installed only when
# missing.
WEB_PACKAGES = emscripten nodejs dpkg-dev chromium python3 brotli gzip curl

SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all play test build package dist deps deps-test deps-extra deps-package deps-node format \
        format-check bench fuzz memcheck soak screenshots clean deps-web web web-serve web-test \
        bench-web

all: build

# Installs only the Debian packages that are not installed yet.
define install_missing
	@missing=""; for p in $(1); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    $(SUDO) apt-get update -qq && \
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PLAY_PACKAGES))

deps-package:
	$(call install_missing,$(PACKAGE_PACKAGES))

deps-test:
	$(call install_missing,$(TEST_PACKAGES))

deps-extra:
	$(call install_missing,$(TEST_PACKAGES) $(EXTRA_PACKAGES))

# The npm tools (package.json, package-lock.json: the glTF validator, puppeteer-core) are
# installed again only when the lock changes.
deps-node:
	$(call install_missing,nodejs)
	@command -v npm >/dev/null || { $(SUDO) apt-get update -qq && \
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm; }
	@[ node_modules/.package-lock.json -nt package-lock.json ] || \
	    npm ci --no-audit --no-fund --loglevel=error

deps-web: deps-node
	$(call install_missing,$(WEB_PACKAGES))

# Debian's hardening flags, all of them (also immediate binding), as a Debian package build sets
# them; CMake reads no CPPFLAGS, so they go in front of the compiler flags.
HARDENING = DEB_BUILD_MAINT_OPTIONS=hardening=+all; export DEB_BUILD_MAINT_OPTIONS; \
    CFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CFLAGS)" \
    CXXFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
    LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)"

# ccache, where it is installed (it is no dependency), for every build but the packages'.
LAUNCHER = $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# The builds' options are the presets of CMakePresets.json: default, asan and fuzz.
$(BUILD)/CMakeCache.txt:
	$(HARDENING) cmake --preset default -B $(BUILD) $(LAUNCHER) $(CMAKE_ARGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

play: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target skerrow media
	cd $(BUILD)/game && ./skerrow

# The release: the project's version, and the date of the changelog's last entry, which every
# file of the packages carries (so a package built again is the same to the byte).
VERSION := $(shell sed -n 's/^project.Skerrow VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
SOURCE_DATE_EPOCH ?= $(shell date -d "$$(sed -n 's/^ -- .*>  //p' packaging/changelog | head -n 1)" +%s)

# The packages are built as a packager would: no tests, Debian's flags only, installed under /usr.
PACKAGE_BUILD ?= build-package

package: deps-package
	$(HARDENING) cmake -S . -B $(PACKAGE_BUILD) -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=None \
	    -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) cpack -G DEB
	@ls $(PACKAGE_BUILD)/*.deb

# The committed tree as it stands in HEAD, under skerrow-VERSION/; needs the git repository.
DIST_DIR ?= .

dist:
	@git rev-parse --verify -q HEAD >/dev/null || { echo "dist: needs the git repository" >&2; exit 1; }
	git archive --format=tar.gz --prefix=skerrow-$(VERSION)/ -o $(DIST_DIR)/skerrow-$(VERSION).tar.gz HEAD
	@echo "$(DIST_DIR)/skerrow-$(VERSION).tar.gz"

ASAN_BUILD = build-asan
SOAK_SECONDS ?= 600
# Reports from system libraries are suppressed narrowly in these files; see their comments. The
# asan test preset sets the same. intercept_tls_get_addr=0: GCC 12's runtime takes some of the GL
# driver's thread-local blocks for a header older glibc wrote before them, and the leak check's
# tracer then dies reading a length that is not one ("Tracer caught signal 11") after a test
# passed; without that record the check has fewer roots, which may add a report but can never
# hide a leak.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:quarantine_size_mb=32:intercept_tls_get_addr=0 \
    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The C and C++ files git tracks, or in a release tarball (no .git) every one below this folder
# but the build folders; clang-format reads the committed .clang-format beside them.
FORMAT_FILES = $(shell if [ -e .git ]; then git ls-files '*.cpp' '*.h' '*.c'; else \
    find . \( -path './build*' -o -path ./fuzz-corpus-work -o -path ./node_modules \) -prune \
    -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sed 's|^\./||' | sort; fi)

format:
	$(call install_missing,clang-format)
	clang-format -i $(FORMAT_FILES)

format-check:
	$(call install_missing,clang-format)
	@[ -n "$(strip $(FORMAT_FILES))" ] || { echo "format: no C or C++ file found" >&2; exit 1; }
	@clang-format --dry-run --Werror $(FORMAT_FILES) && \
	    echo "format: the $(words $(FORMAT_FILES)) C and C++ files follow .clang-format"

# The plain build runs every test but the soak, then the web page's; the sanitizer build adds the
# soak (-C soak) and leaves out the end-to-end scripts.
test: deps-test deps-node format-check $(BUILD)/CMakeCache.txt $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)
	$(MAKE) web-test
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest -C soak --output-on-failure -j $(TEST_JOBS) -LE e2e

$(ASAN_BUILD)/CMakeCache.txt:
	cmake --preset asan -B $(ASAN_BUILD) $(LAUNCHER)

# The sanitizer build of the game played with random input for SOAK_SECONDS.
soak: deps-test $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target skerrow media
	$(SANITIZER_ENV) SOAK_SECONDS=$(SOAK_SECONDS) SKERROW_GAME_DIR=$(CURDIR)/$(ASAN_BUILD)/game \
	    SKERROW_XVFB_SCREEN=900x700x24 tests/support/with-display bash tests/soak/soak.sh

# The display-free unit tests under valgrind; any error or leak fails.
memcheck: deps-extra $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)
	tests/support/memcheck $(BUILD)

screenshots: deps-test $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target skerrow media skerrow-mapview skerrow-meshview
	tests/support/with-display bash tools/screenshots.sh $(BUILD)/game docs $(BUILD)/tools/viewers

# Every benchmark in turn, then their side-by-side rows together: the start-up against a bare
# window, tilemap_load_file against read() and memcpy, load_3ds against assimp. Each row's ratio
# is taken run by run, as min / median / max; a missed target fails the run once all have run.
BENCH_PROGRAMS = bench_world bench_mesh bench_tilemap bench_startup

bench: deps-extra $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(BENCH_PROGRAMS)
	@summary=$$(mktemp); status=0; export SKERROW_BENCH_SUMMARY=$$summary; \
	echo "== load $$(cut -d' ' -f1-3 /proc/loadavg), $$(nproc) processors"; \
	$(BUILD)/tools/bench/bench_mesh || status=1; \
	$(BUILD)/tools/bench/bench_tilemap || status=1; \
	tests/support/with-display $(BUILD)/tools/bench/bench_startup || status=1; \
	tests/support/with-display $(BUILD)/tools/bench/bench_world || status=1; \
	echo; echo "== side by side (load $$(cut -d' ' -f1-3 /proc/loadavg))"; cat $$summary; \
	if grep -q MISSED $$summary; then echo; echo "== targets missed:"; grep MISSED $$summary; fi; \
	rm -f $$summary; exit $$status

FUZZ_SECONDS ?= 60

# Builds the libFuzzer targets with clang in a folder of their own and runs each for FUZZ_SECONDS.
fuzz: deps-extra
	cmake --preset fuzz $(LAUNCHER)
	cmake --build build-fuzz -j $(JOBS)
	tools/fuzz/run-fuzzers build-fuzz $(FUZZ_SECONDS)

# The web page in WEB_BUILD: the media from the desktop build's mkmedia, libopenmpt and SDL2 built
# once per machine from Debian's sources into the cache of built libraries (tools/libs-cache.sh:
# under $XDG_CACHE_HOME/skerrow, ~/.cache/skerrow when unset), then the game's modules with
# emscripten. Its tests compare the page's layouts with the desktop build's (desktop_layouts).
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
# emscripten's tools need Debian's node modules; programs it builds fail under node's fetch.
WEB_ENV = NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch

web: deps deps-web $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target media mkmedia desktop_layouts
	@libs=$$(tools/web/build-libs $(JOBS)) && \
	{ grep -qxF "SKERROW_WEB_LIBS:PATH=$$libs" $(WEB_BUILD)/CMakeCache.txt 2>/dev/null || \
	    $(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DSKERROW_WEB_LIBS=$$libs \
	    -DSKERROW_MEDIA_DIR=$(CURDIR)/$(BUILD)/game -DSKERROW_DESKTOP_BUILD=$(CURDIR)/$(BUILD) \
	    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON $(LAUNCHER); }
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@ls $(WEB_BUILD)/index.html $(WEB_BUILD)/skerrow.js $(WEB_BUILD)/skerrow.wasm $(WEB_BUILD)/skerrow.data

# The project's own server (tools/web/serve.mjs): the files' types, and their brotli or gzip
# copies to browsers that take them.
web-serve: web
	node tools/web/serve.mjs $(WEB_BUILD) $(WEB_PORT)

# The page's tests in headless Chromium.
web-test: web
	cd $(WEB_BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# The page's weight (gzip and brotli), its first title frame on a warm cache, and the browser's
# CPU on the title and in play with the script's time a frame, as drawn and with ?draw-all.
bench-web: web
	SKERROW_WEB_DIR=$(CURDIR)/$(WEB_BUILD) node tools/bench/bench_web.mjs

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-package $(WEB_BUILD) skerrow-$(VERSION).tar.gz
