# The two commands a user needs: `make run` and `make test`; `make install` puts
# the programs, their manual pages and the desktop's files below PREFIX.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# ON makes the project's compiler warnings errors (CI does); off, a newer
# compiler's new warning never stops the build.
CHROMA_WERROR ?= OFF
MAKEFLAGS += --no-print-directory

.PHONY: all deps build run test test-sanitize monkey bench pictures install deb fuzz fuzz-build fuzz-short clean web web-serve web-test

all: build

deps:
	@./tools/install-deps

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCHROMA_WERROR=$(CHROMA_WERROR) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# ARGS passes options and a command tail through, e.g. make run ARGS="/b"
run: build
	@./$(BUILD_DIR)/chromatoscribe $(ARGS)

# The tests that run on real time (a window on a virtual X server) come
# last, one at a time, so that no other test starves them. The fuzz targets'
# corpora and seeds are replayed among the others (fuzz/CMakeLists.txt).
test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -LE realtime -j $(JOBS)
	@cd $(BUILD_DIR) && ctest --output-on-failure -L realtime

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Leaks inside the system's own libraries (the window's tests load them) are
# not ours to mend and are suppressed by name.
SANITIZE_DIR ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan-system-libraries.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DCHROMA_SANITIZE=ON -DCHROMA_WERROR=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -LE realtime -j $(JOBS)
	@cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -L realtime

# The long monkey run: MONKEY_EVENTS random events from the seed MONKEY_SEED
# through the headless runner built with both sanitizers, every check after
# every event; its figures at the end, the scripts of any faults in
# $(SANITIZE_DIR)/monkey-run/. A short run of it is part of `make test`.
MONKEY_EVENTS ?= 1000000
MONKEY_SEED ?= 1
monkey: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DCHROMA_SANITIZE=ON -DCHROMA_WERROR=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) --target chromatoscribe-monkey
	@ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 XDG_STATE_HOME=$(abspath $(SANITIZE_DIR))/monkey-state \
	  ./$(SANITIZE_DIR)/chromatoscribe-monkey --events $(MONKEY_EVENTS) --seed $(MONKEY_SEED) \
	    --work $(SANITIZE_DIR)/monkey-run

# PREFIX is where the files go (bin/, share/); DESTDIR, when given, is a folder
# that stands for the root, as a package is staged: make install DESTDIR=d PREFIX=/usr
PREFIX ?= /usr/local
install: build
	@DESTDIR="$(if $(DESTDIR),$(abspath $(DESTDIR)))" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package (debian/): chromatoscribe_VERSION_ARCH.deb in DEB_DIR, built
# from a copy of the source tree there with the package's own tests, then
# checked by lintian (tools/build-deb). DEB_BUILD_OPTIONS=nocheck skips the tests.
DEB_DIR ?= build-deb
deb:
	@./tools/install-deps deb
	@./tools/build-deb $(DEB_DIR)

# The fuzz targets of fuzz/, built by clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer; the loaders' seeds are saved by the program itself.
# `make fuzz` runs each for FUZZ_RUNS executions; `make fuzz-short` (part of
# CI) for FUZZ_SECONDS seconds each. They install clang and its runtimes
# first (tools/install-deps fuzz); `make test` needs neither.
FUZZ_DIR ?= build-fuzz
FUZZ_RUNS ?= 10000000
FUZZ_SECONDS ?= 3
FUZZ_TARGETS = script_parser command_line file_name picture_load form_load pattern_load block_load font_load convert_png convert_files
fuzz-build:
	@./tools/install-deps fuzz
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCHROMA_FUZZ=ON -DCHROMA_WERROR=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@rm -rf $(FUZZ_DIR)/seeds && XDG_STATE_HOME=$(abspath $(FUZZ_DIR))/state ./$(FUZZ_DIR)/fuzz/fuzz_seeds $(FUZZ_DIR)/seeds

fuzz: fuzz-build
	@./fuzz/run $(FUZZ_DIR) runs=$(FUZZ_RUNS) $(FUZZ_TARGETS)

fuzz-short: fuzz-build
	@./fuzz/run $(FUZZ_DIR) seconds=$(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The benchmark programs, then the window's key-to-screen latency on a virtual
# X server (skipped where there is none to start).
bench: build
	@for b in $(BUILD_DIR)/bench/*; do [ -x "$$b" ] && "$$b"; done
	@if command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1; then \
	  ./tools/measure-latency $(BUILD_DIR)/chromatoscribe; \
	else \
	  echo "bench: key-to-screen latency skipped: Xvfb (xvfb-run) or xdotool is not installed (tools/install-deps)"; \
	fi

# The README's pictures of the screens, made again from doc/screens/*.script
# by the headless runner; a test fails when the committed ones are stale.
pictures: build
	@./tools/make-pictures $(BUILD_DIR)/chromatoscribe doc/screens

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(WEB_DIR) $(FUZZ_DIR) $(DEB_DIR)

# The program on a web page (src/frontend/web/): built with Debian's
# emscripten into build-web/, then open build-web/index.html through a local
# web server (make web-serve). Debian's emscripten finds its own node modules
# through NODE_PATH.
WEB_DIR ?= build-web
WEB_ENV = NODE_PATH=/usr/share/nodejs
web:
	@./tools/install-deps web
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_DIR) -j $(JOBS)

# The page as it must be served: each file compressed as the build wrote it,
# the WebAssembly as application/wasm (tools/web-serve).
web-serve: web
	@./tools/web-serve $(WEB_DIR) 8080

# The page in headless Chromium against the headless runner, pixel for pixel,
# from a web build of its own beside the native build's.
web-test: build
	@./tools/install-deps web
	@./web/test/run-web-test $(BUILD_DIR)/web $(BUILD_DIR)
