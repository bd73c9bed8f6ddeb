# Two commands for a fresh Debian 12 machine:
#   make test   installs what is missing, builds, and runs every test
#   make run    installs what is missing, builds, and starts the main program
BUILD   ?= build
PREFIX  ?= $(CURDIR)/$(BUILD)/install
JOBS    ?= $(shell nproc)
# ccache is looked for when cmake runs, after `deps` may have installed it:
# on a fresh machine the first build already fills the cache.
CCACHE_FLAGS = $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Builds made here carry line tables only (-g1): backtraces and sanitizer
# reports keep their files and lines, and full debug information costs about
# a third more compile time of an optimised source.
RELWITHDEBINFO = -O2 -g1 -DNDEBUG
GENERATOR_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CCACHE_FLAGS) \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(RELWITHDEBINFO)" -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(RELWITHDEBINFO)"

.PHONY: deps configure build test run install bench fuzz check-asan check-tsan clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(GENERATOR_FLAGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Many tests talk to live peers (snmpd, snmpsim, nginx, the device simulator)
# started beside a thousand others; a test that loses a race under that load
# is run once more on its own, and the list of such tests is printed.  A test
# that fails twice fails the run, and so does a ctest that fails without
# naming a failed test (it could not read or start the tests).  Every ctest
# here fails where it finds no test (--no-tests=error): a build without
# tests, or a label that matches none, must not pass as a run of them.
# The tests labelled `peer` spend most of their time waiting for their peers,
# so they run PEER_JOBS at a time, after the others have run JOBS at a time.
PEER_JOBS ?= $(shell echo $$((2 * $(JOBS))))
FAILED = $(BUILD)/Testing/Temporary
test: build
	@rm -f $(FAILED)/FailedBothRuns.log $(FAILED)/LastTestsFailed.log; \
	ctest --test-dir $(BUILD) --no-tests=error --output-on-failure -j $(JOBS) -LE 'fuzz|peer' --timeout 600 \
	  || { cat $(FAILED)/LastTestsFailed.log >> $(FAILED)/FailedBothRuns.log || exit 1; }; \
	rm -f $(FAILED)/LastTestsFailed.log; \
	ctest --test-dir $(BUILD) --no-tests=error --output-on-failure -j $(PEER_JOBS) -L peer --timeout 600 \
	  || { cat $(FAILED)/LastTestsFailed.log >> $(FAILED)/FailedBothRuns.log || exit 1; }; \
	if [ -e $(FAILED)/FailedBothRuns.log ]; then \
	  echo "== running the failed tests once more, one at a time =="; \
	  cat $(FAILED)/FailedBothRuns.log; \
	  cp $(FAILED)/FailedBothRuns.log $(FAILED)/LastTestsFailed.log; \
	  ctest --test-dir $(BUILD) --no-tests=error --output-on-failure --rerun-failed --timeout 600; \
	fi

install: build
	cmake --install $(BUILD)

run: install
	bash scripts/run-main.sh $(PREFIX)

# The bench folder holds CMake's own subfolders beside the programs; a folder
# passes -x too, so only files are run.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/*; do if [ -f $$b ] && [ -x $$b ]; then $$b; fi; done

# Fuzzers need clang; they get a build folder of their own, where only the
# fuzzers and what they link are built (target `fuzzers`), not the tests.
# Each runs a bounded time with a temporary folder of its own, side by side.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz $(GENERATOR_FLAGS) -DFLEETDESK_FUZZ=ON -DFLEETDESK_BENCH=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers
	ctest --test-dir $(BUILD)-fuzz --no-tests=error --output-on-failure -j $(JOBS) -L fuzz

# Sanitizer builds: a build folder each, every test run; not part of `make test`.
# Suppressions cover third-party code only; each is explained in its file.
SANITIZERS := $(CURDIR)/scripts/sanitizers
SANITIZER_FLAGS = $(GENERATOR_FLAGS) -DFLEETDESK_BENCH=OFF

# detect_odr_violation=1 reports two globals of one name only when their sizes
# differ: tests load private copies of plug-ins and of the capability adapter
# with RTLD_LOCAL beside the linked ones, and those copies' globals are their own.
check-asan: deps
	cmake -S . -B $(BUILD)-asan $(SANITIZER_FLAGS) -DFLEETDESK_ASAN=ON
	cmake --build $(BUILD)-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=1 \
	LSAN_OPTIONS=suppressions=$(SANITIZERS)/lsan.supp:print_suppressions=0 \
	  ctest --test-dir $(BUILD)-asan --no-tests=error --output-on-failure -j $(JOBS) -LE fuzz --timeout 1200

check-tsan: deps
	cmake -S . -B $(BUILD)-tsan $(SANITIZER_FLAGS) -DFLEETDESK_TSAN=ON
	cmake --build $(BUILD)-tsan -j $(JOBS)
	TSAN_OPTIONS=suppressions=$(SANITIZERS)/tsan.supp:print_suppressions=0:second_deadlock_stack=1:ignore_noninstrumented_modules=1 \
	  ctest --test-dir $(BUILD)-tsan --no-tests=error --output-on-failure -j $(JOBS) -LE fuzz --timeout 1200

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz $(BUILD)-asan $(BUILD)-tsan
