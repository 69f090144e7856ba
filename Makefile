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

# One clang tree, build-asan/, for the whole test suite under AddressSanitizer
# + UndefinedBehaviorSanitizer and for the libFuzzer targets: the libraries
# are compiled once, with the sanitizers and the fuzzer's coverage hooks.
ASAN_CONFIGURE := CXX=clang++ cmake -S . -B build-asan $(GENERATOR) $(SANITIZER_BUILD) \
  -DICECOMP_SANITIZE=ON -DICECOMP_FUZZ=ON -DICECOMP_BENCH=OFF -DICECOMP_WERROR=ON
# A build-asan/ configured before it held the fuzz targets is configured anew.
define asan_tree
	@./tools/deps.sh --with-clang
	@grep -qs '^ICECOMP_FUZZ:BOOL=ON' build-asan/CMakeCache.txt || { rm -rf build-asan && $(ASAN_CONFIGURE); }
endef

# The leak check at a program's exit walks every thread's dynamic TLS; clang
# 14's runtime can take a heap block for a stale TLS header there and crash
# the check itself ("Tracer caught signal 11"), depending only on where
# memory lands (a shapefile chart of the importer meets it). Without the
# interception the leak check still runs, over the static TLS and the heap.
SANITIZER_ENV := ASAN_OPTIONS=intercept_tls_get_addr=0

sanitize:
	$(asan_tree)
	cmake --build build-asan -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The suites that run threads (the worker pool, the read-ahead, the writers'
# pipelines, the sampling layer over GDAL data, and the importer's and the
# region masks' placing of charts and masks on its pool, in-process) built
# with ThreadSanitizer, run JOBS at a time, the longest first (the GDAL
# suites without the lock-order check: see tools/tsan_suites.sh).
TSAN_SUITES := ingest_tests output_tests geodata_tests base_tests \
  import_tests=ChartCells.*:RasterChart.*:ImportHostilePolygon.*:RegionalFile.* \
  regions_tests=ReadMask.*:RegionNames.*:MaskHostilePolygon.*:FlagValues.*
TSAN_TARGETS := $(foreach s,$(TSAN_SUITES),$(firstword $(subst =, ,$(s))))
tsan:
	@./tools/deps.sh --with-clang
	@test -f build-tsan/CMakeCache.txt || cmake -S . -B build-tsan $(GENERATOR) \
	  $(SANITIZER_BUILD) -DICECOMP_TSAN=ON -DICECOMP_BENCH=OFF -DICECOMP_WERROR=ON
	cmake --build build-tsan -j $(JOBS) --target $(TSAN_TARGETS)
	./tools/tsan_suites.sh build-tsan $(JOBS) $(foreach s,$(TSAN_SUITES),'$(s)')

# libFuzzer targets, each run for FUZZ_SECONDS on its seed corpus, JOBS at a time.
fuzz:
	$(asan_tree)
	cmake --build build-asan -j $(JOBS) --target fuzz_targets
	FUZZ_JOBS=$(JOBS) ./fuzz/run build-asan $(FUZZ_SECONDS)

# Full-scale benchmarks against the machine's floor.
bench: build
	./bench/run $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
