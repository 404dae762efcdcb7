# Two commands do everything on a fresh Debian machine:
#   make run   — installs what is missing, builds the game and its content, and starts it
#   make test  — the same set-up, then every test (a normal and a sanitizer build)
#   make check — the unit and fixture tests of the normal build only, for a quick look while working
# Installing:
#   make install [PREFIX=/usr/local] [DESTDIR=]   — the game under PREFIX (below DESTDIR when given)
#   make uninstall [PREFIX=/usr/local] [DESTDIR=] — removes every file make install wrote there
#   make package                                  — build/lanternward_<version>_<arch>.deb
JOBS ?= $(shell nproc)
RELEASE := build/release
ASAN := build/asan

# ccache keys on paths relative to the checkout, so another clone of the same commit reuses its work.
export CCACHE_BASEDIR := $(CURDIR)

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run test check build deps bench asan clean install uninstall package sheets web web-serve web-test web-test-run web-bench

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

# The review pictures beside the content's own sheets: one frame of every stage drawn by the game.
sheets: build
	@cmake --build $(RELEASE) -j $(JOBS) --target content_stage_frames

run: build
	$(RELEASE)/lanternward $(ARGS)

asan: deps
	@cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLW_SANITIZE=ON -DLW_CONTENT=OFF -DLW_BENCH=OFF >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)

# The tests keep every user file (config.ini, saves) under build/, never in the player's own folder,
# and their scratch folders there too (gtest's TempDir), so that two checkouts testing at once on one
# machine never share a folder.
TEST_HOME := $(CURDIR)/build/test-home
TEST_TMP := $(CURDIR)/build/test-tmp

test: build asan web
	rm -rf $(TEST_HOME) $(TEST_TMP) && mkdir -p $(TEST_HOME) $(TEST_TMP)
	cd $(RELEASE) && XDG_DATA_HOME=$(TEST_HOME) TEST_TMPDIR=$(TEST_TMP) ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && XDG_DATA_HOME=$(TEST_HOME) TEST_TMPDIR=$(TEST_TMP) LANTERNWARD_TEST_DATA=$(CURDIR)/$(RELEASE) ctest --output-on-failure -j $(JOBS) -LE nosan
	@$(MAKE) --no-print-directory web-test-run

# The unit and fixture tests of the release tree: everything but the whole-game and whole-campaign
# runs (labels scenario, campaign, soak), the real windows (nosan) and the install checks.
CHECK_SKIPS := scenario|campaign|soak|nosan|install

check: build
	rm -rf $(TEST_HOME) $(TEST_TMP) && mkdir -p $(TEST_HOME) $(TEST_TMP)
	cd $(RELEASE) && XDG_DATA_HOME=$(TEST_HOME) TEST_TMPDIR=$(TEST_TMP) ctest --output-on-failure -j $(JOBS) -LE '$(CHECK_SKIPS)'

# The browser edition: build/web/ holds the page and everything it loads, ready for any static web
# host. Its libraries are built from Debian's source packages once per machine (scripts/web-deps.sh);
# the data is the desktop tree's. make web-serve shows it on http://127.0.0.1:$(WEB_PORT)/.
WEB := build/web
WEB_TREE := build/web-tree
WEB_PORT ?= 8033
web: build
	@prefix=$$(JOBS=$(JOBS) scripts/web-deps.sh) && export NODE_PATH=/usr/share/nodejs && \
	  emcmake cmake -S . -B $(WEB_TREE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLW_CCACHE=OFF \
	    -DLW_TESTS=OFF -DLW_BENCH=OFF -DLW_CONTENT=OFF -DLW_WEB_PREFIX="$$prefix" \
	    -DLW_WEB_DATA=$(CURDIR)/$(RELEASE)/data -DLW_WEB_OUT=$(CURDIR)/$(WEB) \
	    -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" >/dev/null && \
	  cmake --build $(WEB_TREE) -j $(JOBS)
	@echo "web: the browser edition is in $(WEB)/ (make web-serve shows it)"

# The browser tests (tests/web/): Debian's chromium driven by puppeteer-core, on the built page.
WEB_NODE := build/web-node
web-test: web
	@$(MAKE) --no-print-directory web-test-run

web-test-run:
	@scripts/web-test-deps.sh $(WEB_NODE)
	@mkdir -p $(TEST_TMP)
	cd tests/web && LW_WEB_NODE_MODULES=$(CURDIR)/$(WEB_NODE)/node_modules TEST_TMPDIR=$(TEST_TMP) node --test page_test.mjs

web-bench: web
	@scripts/web-test-deps.sh $(WEB_NODE)
	cd tests/web && LW_WEB_NODE_MODULES=$(CURDIR)/$(WEB_NODE)/node_modules node frame_rate.mjs

web-serve: web
	@echo "web-serve: http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C ends it)"
	@cd $(WEB) && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE) --prefix "$(PREFIX)"

uninstall:
	@test -f $(RELEASE)/cmake_install.cmake || { echo "uninstall: $(RELEASE) is not built; run 'make build' first" >&2; exit 1; }
	DESTDIR="$(DESTDIR)" cmake -DBUILD="$(CURDIR)/$(RELEASE)" -DPREFIX="$(PREFIX)" -P cmake/uninstall.cmake

package: build
	cd $(RELEASE) && cpack -G DEB -B "$(CURDIR)/build"
	@ls build/*.deb

bench: build
	$(RELEASE)/lanternward_bench

clean:
	rm -rf build
