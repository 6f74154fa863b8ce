# Skerrow: set-up, build, play, test and package on Debian 12.
#   make play      installs what is missing, builds and starts the game
#   make test      installs what is missing, checks the formatting, builds and runs every test
#   make package   installs what is missing and builds the Debian package skerrow_VERSION_ARCH.deb
#   make format    formats the tracked C++ files with the committed .clang-format
# Only these set-up targets install packages; a plain cmake build never does.

BUILD      ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

# dpkg-dev: dpkg-buildflags for the hardened build, dpkg-shlibdeps for the package's Depends.
# fonts-dejavu-core and -extra: the Sans Mono Bold and Sans Condensed Bold that mkmedia draws
# the font sheet and the logo with.
PACKAGE_PACKAGES = cmake g++ pkg-config libglfw3-dev libgl-dev libglu1-mesa-dev libsdl2-dev \
                libopenmpt-dev libstb-dev fonts-dejavu-core fonts-dejavu-extra dpkg-dev
# The build folder holds the tests too, so playing from it needs GoogleTest.
PLAY_PACKAGES = $(PACKAGE_PACKAGES) libgtest-dev libbenchmark-dev
# xfonts-base: the X core fonts that SDL's message boxes draw their text with under Xvfb.
# openbox, wmctrl: a real window manager, for what only shows with focus, EWMH and maximising.
TEST_PACKAGES = $(PLAY_PACKAGES) xvfb xauth xfonts-base xdotool x11-utils \
                x11-apps imagemagick desktop-file-utils appstream man-db lintian openbox wmctrl \
                clang-format
EXTRA_PACKAGES = clang libclang-rt-14-dev valgrind libassimp-dev

SUDO = $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all play test build package deps deps-test deps-extra deps-package format format-check \
        bench fuzz memcheck soak screenshots clean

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

# Debian's hardening flags, all of them (also immediate binding), as a Debian package build sets
# them; CMake reads no CPPFLAGS, so they go in front of the compiler flags.
HARDENING = DEB_BUILD_MAINT_OPTIONS=hardening=+all; export DEB_BUILD_MAINT_OPTIONS; \
    CFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CFLAGS)" \
    CXXFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
    LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)"

# The builds' options are the presets of CMakePresets.json: default, asan and fuzz.
$(BUILD)/CMakeCache.txt:
	$(HARDENING) cmake --preset default -B $(BUILD) $(CMAKE_ARGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

play: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target skerrow media
	cd $(BUILD)/game && ./skerrow

# The package is built as a packager would: no tests, Debian's flags only, installed under /usr.
PACKAGE_BUILD ?= build-package

package: deps-package
	$(HARDENING) cmake -S . -B $(PACKAGE_BUILD) -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=None \
	    -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack
	@ls $(PACKAGE_BUILD)/*.deb

ASAN_BUILD = build-asan
SOAK_SECONDS ?= 600
# Reports from system libraries are suppressed narrowly in these files; see their comments. The
# asan test preset sets the same.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:quarantine_size_mb=32 \
    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The C++ files git tracks; clang-format reads the committed .clang-format beside them.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)

format:
	$(call install_missing,clang-format)
	clang-format -i $(FORMAT_FILES)

format-check:
	$(call install_missing,clang-format)
	@clang-format --dry-run --Werror $(FORMAT_FILES) && echo "format: the C++ files follow .clang-format"

# The plain build runs every test but the soak; the sanitizer build adds the soak (-C soak) and
# leaves out the end-to-end scripts.
test: deps-test format-check $(BUILD)/CMakeCache.txt $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest -C soak --output-on-failure -j $(JOBS) -LE e2e

$(ASAN_BUILD)/CMakeCache.txt:
	cmake --preset asan -B $(ASAN_BUILD)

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

bench: deps-extra $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target bench_world bench_mesh bench_tilemap
	$(BUILD)/tools/bench/bench_mesh
	$(BUILD)/tools/bench/bench_tilemap
	tests/support/with-display $(BUILD)/tools/bench/bench_world

FUZZ_SECONDS ?= 60

# Builds the libFuzzer targets with clang in a folder of their own and runs each for FUZZ_SECONDS.
fuzz: deps-extra
	cmake --preset fuzz
	cmake --build build-fuzz -j $(JOBS)
	tools/fuzz/run-fuzzers build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-package
