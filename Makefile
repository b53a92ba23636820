# The two commands of the README, and the sanitizer and benchmark builds.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
GENERATOR  := -G Ninja
# The window system the user chose, if any, before the tests' invisible one.
USER_QPA_PLATFORM := $(QT_QPA_PLATFORM)
export QT_QPA_PLATFORM ?= offscreen

.PHONY: all deps configure build test run sample asan bench fuzz sheets clean install uninstall

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The program on a new comic; with SAMPLE=1 on the sample comic, made into a
# document first. It needs a desktop (or a virtual one: xvfb-run -a make run).
SAMPLE_DIR := $(BUILD)/sample
SAMPLE_DOCUMENT := $(BUILD)/sample.comicdoc
RUN_ENV := $(if $(USER_QPA_PLATFORM),QT_QPA_PLATFORM=$(USER_QPA_PLATFORM),env -u QT_QPA_PLATFORM)
run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run opens Panelora's window, but there is no desktop here (DISPLAY and WAYLAND_DISPLAY are not set)."; \
		echo "Run it from a terminal of your desktop, or on a virtual screen: xvfb-run -a make run"; \
		exit 1; fi
ifeq ($(SAMPLE),1)
	rm -rf $(SAMPLE_DIR)
	$(BUILD)/bin/make-sample-comic $(SAMPLE_DIR) "$$(tools/fetch-sample-photos 2>/dev/null || true)"
	$(BUILD)/bin/panelora-cli resave $(SAMPLE_DIR)/ComicData.pac $(SAMPLE_DOCUMENT)
	$(RUN_ENV) $(BUILD)/bin/panelora $(SAMPLE_DOCUMENT)
else
	$(RUN_ENV) $(BUILD)/bin/panelora
endif

# The sample comic (with the public-domain photographs when they can be
# fetched), its pages rendered with panelora-cli.
sample: build
	rm -rf $(SAMPLE_DIR)
	$(BUILD)/bin/make-sample-comic $(SAMPLE_DIR) "$$(tools/fetch-sample-photos 2>/dev/null || true)"
	for page in 1 2 3; do $(BUILD)/bin/panelora-cli render $(SAMPLE_DIR)/ComicData.pac --page $$page -o $(SAMPLE_DIR)/Page_$$page.png || exit 1; done
	@echo "The sample comic's pages are in $(SAMPLE_DIR)/Page_1.png, Page_2.png and Page_3.png"

# Programs and resources in $(PREFIX)/lib/panelora, links in $(PREFIX)/bin,
# the desktop entry, document type, thumbnailer and icons in $(PREFIX)/share.
# DESTDIR stages the installation elsewhere (then no desktop cache is updated).
PREFIX ?= /usr/local
install:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

uninstall:
	DESTDIR=$(DESTDIR) cmake --build $(BUILD) --target uninstall

# The sanitizer build of CI: clang with AddressSanitizer, UndefinedBehavior-
# Sanitizer and LeakSanitizer runs the suite, and every fuzz target once over
# its committed corpus. A folder configured for another compiler starts afresh.
ASAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp
asan: deps
	@if [ -f $(ASAN_BUILD)/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$$' $(ASAN_BUILD)/CMakeCache.txt; then \
		echo "$(ASAN_BUILD) was configured for another compiler: removing it"; rm -rf $(ASAN_BUILD); fi
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DPANELORA_SANITIZE=ON \
		-DPANELORA_FUZZ=ON -DPANELORA_FUZZ_COVERAGE=OFF -DPANELORA_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(ASAN_ENV) ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

# The interface's pictures (at 1x and 2x) and sounds on sheets, for looking
# them over: build/artwork-sheet.png, build/artwork-sheet@2x.png, build/sound-sheet.png.
sheets: build
	$(BUILD)/bin/panelora-artwork-sheet artwork/images/manifest.json $(BUILD)/artwork-sheet.png 1
	$(BUILD)/bin/panelora-artwork-sheet artwork/images/manifest.json $(BUILD)/artwork-sheet@2x.png 2
	$(BUILD)/bin/panelora-sound-sheet $(BUILD)/bin/Resources/Sounds $(BUILD)/sound-sheet.png

# FUZZ_SECONDS per target (default 120); the corpus grows in fuzz/corpus/.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPANELORA_FUZZ=ON \
		-DPANELORA_FUZZ_COVERAGE=ON -DPANELORA_BUILD_TESTS=OFF -DPANELORA_BUILD_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	build-fuzz/bin/make-fuzz-seeds fuzz/corpus resources
	fuzz/run-fuzzers build-fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
