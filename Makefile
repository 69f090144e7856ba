# Front door: users never type cmake by hand.
#   make          build everything into build/
#   make demo     build, generate example data into demo/ and run icecomp on it
#   make test     build and run every test
#   make install  install icecomp and icecomp-example (PREFIX=/usr/local)
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

FUZZ_SECONDS ?= 20
# Extra cmake settings for the first configure of build/ (CI: -DICECOMP_WERROR=ON).
CMAKE_ARGS ?=

.PHONY: all build demo test sanitize tsan fuzz bench install clean

all: build

# Checks for the Debian packages (installs them as root) before configuring.
build:
	@./tools/deps.sh
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	./tools/demo.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The sanitizer builds compile at -O1 without debug information: about half the
# compile time of an optimised debug build, and the reports still name the functions.
SANITIZER_BUILD := -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1

# The whole test suite built with AddressSanitizer + UndefinedBehaviorSanitizer.
sanitize:
	@./tools/deps.sh --with-clang
	@test -f build-asan/CMakeCache.txt || cmake -S . -B build-asan $(GENERATOR) \
	  $(SANITIZER_BUILD) -DICECOMP_SANITIZE=ON -DICECOMP_BENCH=OFF -DICECOMP_WERROR=ON
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The suites that run threads (the worker pool, the read-ahead, the writers'
# pipelines) built with ThreadSanitizer.
TSAN_SUITES := base_tests ingest_tests output_tests
tsan:
	@./tools/deps.sh --with-clang
	@test -f build-tsan/CMakeCache.txt || cmake -S . -B build-tsan $(GENERATOR) \
	  $(SANITIZER_BUILD) -DICECOMP_TSAN=ON -DICECOMP_BENCH=OFF -DICECOMP_WERROR=ON
	cmake --build build-tsan -j $(JOBS) --target $(TSAN_SUITES)
	for suite in $(TSAN_SUITES); do TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/$$suite --gtest_brief=1 || exit 1; done
# The sampling layer's threads over GDAL data. GDAL takes its own mutexes in
# an order ThreadSanitizer calls inverted (in one thread, inside GDAL); data
# races are still reported.
	cmake --build build-tsan -j $(JOBS) --target geodata_tests
	TSAN_OPTIONS="halt_on_error=1 detect_deadlocks=0" build-tsan/tests/geodata_tests --gtest_brief=1

# libFuzzer targets (clang), each run for FUZZ_SECONDS on its seed corpus.
fuzz:
	@./tools/deps.sh --with-clang
	@test -f build-fuzz/CMakeCache.txt || CXX=clang++ cmake -S . -B build-fuzz $(GENERATOR) \
	  $(SANITIZER_BUILD) -DICECOMP_FUZZ=ON -DICECOMP_TESTS=OFF -DICECOMP_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
	./fuzz/run build-fuzz $(FUZZ_SECONDS)

# Full-scale benchmarks against the machine's floor.
bench: build
	./bench/run $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
