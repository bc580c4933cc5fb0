# Top-level entry points. `make test` and `make demo` work on a fresh Debian 12
# machine: they install what is missing, configure, build and run.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test demo asan tsan fuzz bench install package clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

# Flags given on the command line reach a build folder configured before, too.
configure: deps $(BUILD)/CMakeCache.txt
ifneq ($(strip $(CMAKE_FLAGS)),)
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
endif

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

demo: build
	@bash scripts/demo.sh $(BUILD)

# Tests under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of their own.
asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPATHWEAVE_SANITIZE=ON -DPATHWEAVE_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

# Tests under ThreadSanitizer, in a build folder of their own. The thread
# pool's library is not instrumented: core/handover.h tells the sanitizer
# where our code hands data to the pool's tasks and takes it back.
# Left out here only:
#   HeadlessFiles.MemoryThatRunsOutIsReportedNotAborted: its address-space limit is far below the sanitizer's shadow memory.
#   ui_map_test: takes over three minutes under the sanitizer, past its timeout; headless_map.map runs the map's threads.
TSAN_EXCLUDE := ^(HeadlessFiles\.MemoryThatRunsOutIsReportedNotAborted|ui_map_test)$$

tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPATHWEAVE_SANITIZE_THREADS=ON -DPATHWEAVE_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$(CURDIR)/scripts/tsan.supp" \
		ctest --output-on-failure -j $(JOBS) -E '$(TSAN_EXCLUDE)'

fuzz: deps
	CC=clang CXX=clang++ cmake -S fuzz -B fuzz-build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build fuzz-build -j $(JOBS)

bench: build
	@bash scripts/bench.sh $(BUILD)

install: build
	cmake --install $(BUILD)

# A Debian package (CPack) of the programs, desktop files, icon and examples, in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) build-asan build-tsan fuzz-build
