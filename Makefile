# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
# The tests run twice as many at once as JOBS, and four more: about half of a test's time goes waiting for its peer
# processes, windows and deadlines, so that as many tests as processors leave them idle (on two processors, a quarter
# of the suite took 262 s with two at once and 181 s with four, the same CPU time), and a few long tests that mostly
# wait (the busy-clients soak, the plug-in scan) would hold a large share of few places (the whole suite on two
# processors: 416 s with four at once, 322 s with eight). The suite keeps to three times the load.
TEST_JOBS  ?= $(shell expr $(JOBS) \* 2 + 4)
OV_SANITIZE ?=

# ccache keys on paths relative to the checkout, so a fresh clone elsewhere reuses earlier compilations.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DOV_SANITIZE=$(OV_SANITIZE)
# The build folder of `make build`, `make test`, `make run` and `make package` compiles with clang (one of the
# dependencies): its unoptimised test code compiles in about a third less time than gcc's at -Og (gcc's -O0 is no
# faster), its optimised libraries in about the same (cmake/OvHelpers.cmake). The benchmarks and `make asan` build with the system's compiler
# (gcc), and the tree keeps to -Werror under both. BUILD_CC=gcc BUILD_CXX=g++ builds the folder with gcc.
BUILD_CC  ?= clang
BUILD_CXX ?= clang++

.PHONY: all deps configure build run test asan bench format clean install package

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_C_COMPILER=$(BUILD_CC) -DCMAKE_CXX_COMPILER=$(BUILD_CXX) \
	  -DOV_BUILD_BENCH=OFF >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run-main $(BUILD_DIR)

# A failed run ends with what each failed test printed last (scripts/test-failures), below ctest's summary.
test: build
	@ctest --test-dir $(BUILD_DIR) -j $(TEST_JOBS) --output-on-failure --timeout 300 || \
	  { status=$$?; scripts/test-failures $(BUILD_DIR); exit $$status; }

# The whole suite built with AddressSanitizer (LeakSanitizer with it) and UndefinedBehaviorSanitizer in its own build
# folder, then run: any report fails its test. The sanitizers slow the tests down, hence the longer time-out.
ASAN_BUILD_DIR ?= $(BUILD_DIR)-asan
asan: deps
	@cmake -S . -B $(ASAN_BUILD_DIR) $(CMAKE_FLAGS) -DOV_SANITIZE=address,undefined -DOV_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	@ctest --test-dir $(ASAN_BUILD_DIR) -j $(JOBS) --output-on-failure --timeout 900

# `sudo make install` puts the suite under /usr/local (PREFIX=...; DESTDIR=... stages it elsewhere).
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package of the suite, for /usr, into the build folder.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

bench: deps
	@cmake -S . -B $(BUILD_DIR)-bench $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DOV_BUILD_BENCH=ON -DOV_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD_DIR)-bench -j $(JOBS)
	@for b in $(BUILD_DIR)-bench/bin/*_bench; do [ -x "$$b" ] && "$$b"; done; true
	@scripts/footprint-devicehost $(BUILD_DIR)-bench/bin
	@scripts/footprint-editor $(BUILD_DIR)-bench/bin
	@scripts/footprint-dawlink $(BUILD_DIR)-bench/bin

format:
	@git ls-files '*.h' '*.cpp' | xargs -r clang-format -i

clean:
	@rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench $(BUILD_DIR)-asan

# Runs each fuzz target (scripts/fuzz lists them) for a bounded time (FUZZ_SECONDS each, default 60), built with clang.
# Not part of `make test`, which replays every target's seeds through its entry point (the tests FuzzSeeds.*).
.PHONY: fuzz
fuzz: deps
	@scripts/fuzz
