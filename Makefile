# Vorlix: the two commands that matter are `make demo` and `make test`.
JOBS ?= 2
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
PREFIX ?= /usr/local
DESTDIR ?=
# Line tables only (-g1): enough for a debugger's and the sanitizers' stack
# traces, at a fraction of the compile and link time of full debug data.
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
# The sanitizer build, in which the tests are built (once) and all run:
# clang compiles it in half of GCC's time. -O1 keeps the checks (and readable
# stack traces) and runs the tests faster than -O0; the test code itself is
# compiled without optimisation.
SAN_CXX ?= clang++
ASAN_FLAGS ?= -DCMAKE_CXX_COMPILER=$(SAN_CXX) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DVORLIX_SANITIZE=ON
# Where the tests make their trees: in memory when the host has room there.
TEST_TMPDIR ?= $(shell scripts/test_tmpdir.sh)
# The benchmarks' trees too: what they measure is the program, not the time
# a disk takes to sync the list they write (BENCH_TMPDIR=/tmp shows that).
BENCH_TMPDIR ?= $(TEST_TMPDIR)

.PHONY: all deps build test check-layers test-release test-asan demo screenshot bench coverage fuzz install clean

all: build

deps:
	@scripts/deps.sh build

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# make test: the optimised program (GCC, as installed) and the tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (clang); every test runs
# there, and the end-to-end tests run once more against the optimised program.
test: check-layers test-asan

check-layers:
	@scripts/check_layers.sh
	@python3 scripts/long_functions.py

test-asan:
	@scripts/deps.sh test
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vorlix
	@cmake -S . -B $(ASAN_BUILD) $(ASAN_FLAGS) -DVORLIX_E2E_BINARY=$(abspath $(BUILD))/vorlix >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && TMPDIR=$(TEST_TMPDIR) ctest --output-on-failure -j $(JOBS)

# Every test in the optimised build as well (not part of make test).
test-release:
	@scripts/deps.sh test
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && TMPDIR=$(TEST_TMPDIR) ctest --output-on-failure -j $(JOBS)

# Only the program: the tests are built by `make test`.
demo:
	@scripts/deps.sh demo
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vorlix
	@examples/demo.sh $(BUILD)/vorlix

# The screenshot of the demo's report page that the README shows.
screenshot:
	@scripts/deps.sh screenshot
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vorlix
	@scripts/report_screenshot.sh $(BUILD)/vorlix docs/report-demo.png

# The program and its two manual pages: PREFIX (/usr/local) and DESTDIR as
# usual. VORLIX_BIN names a program already built (then nothing is built).
VORLIX_BIN ?=
install:
ifeq ($(VORLIX_BIN),)
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target vorlix
	@scripts/install.sh $(BUILD)/vorlix "$(DESTDIR)$(PREFIX)"
else
	@scripts/install.sh "$(VORLIX_BIN)" "$(DESTDIR)$(PREFIX)"
endif

bench:
	@scripts/deps.sh bench
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DVORLIX_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@TMPDIR=$(BENCH_TMPDIR) bench/run.sh $(BENCH_BUILD)

# The line and branch coverage of the fast paths by the tests (a clang build
# of its own in build-coverage; not part of make test).
coverage:
	@scripts/deps.sh coverage
	@TMPDIR=$(TEST_TMPDIR) JOBS=$(JOBS) scripts/coverage.sh build-coverage

fuzz:
	@scripts/deps.sh fuzz
	@CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLIX_FUZZ=ON -DVORLIX_TESTS=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@fuzz/run.sh build-fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) build-fuzz build-coverage
