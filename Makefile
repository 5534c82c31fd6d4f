# Truckyard: `make run` installs, builds and opens the game; `make test`
# installs, builds and passes every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DTRUCKYARD_SANITIZE=ON -DTRUCKYARD_BENCH=OFF
# `make fuzz`: seconds per libFuzzer target. `make soak`: runs of the monkey,
# game seconds each, first seed; `make soak-short` is the CI's.
FUZZ_SECONDS ?= 60
SOAK_RUNS ?= 360
SOAK_SECONDS ?= 300
SOAK_SEED ?= 1

.PHONY: deps build run test asan bench install package clean fuzz soak soak-short asan-game shots

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-game $(BUILD)/truckyard $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Every level's start, moves and completion as pictures in $(SHOTS), each
# level played through by its own playthrough.
SHOTS ?= shots
shots: build
	@mkdir -p $(SHOTS)
	@for s in tests/scripts/*_play.sh; do TRUCKYARD_SHOTS=$(abspath $(SHOTS)) bash $$s $(BUILD)/truckyard . || exit 1; done

asan:
	@$(MAKE) test BUILD=build-asan CMAKE_FLAGS="$(ASAN_FLAGS)"

# The game alone under the sanitizers, in the same folder as `make asan`.
asan-game: deps
	@cmake -S . -B build-asan $(ASAN_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS) --target truckyard

# Random taps, holds, drags and keys on every scene, chained over restarts
# on one data folder, under the sanitizers.
soak: asan-game
	@scripts/soak build-asan/truckyard $(SOAK_RUNS) $(SOAK_SECONDS) $(SOAK_SEED)

soak-short:
	@$(MAKE) soak SOAK_RUNS=27 SOAK_SECONDS=90

# The libFuzzer targets in fuzz/ (clang only), FUZZ_SECONDS each.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRUCKYARD_FUZZ=ON \
	  -DTRUCKYARD_TESTS=OFF -DTRUCKYARD_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $$(cd fuzz && ls *.cpp | sed 's/^/fuzz_/; s/\.cpp$$//')
	@scripts/fuzz build-fuzz $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done

# PREFIX=/usr/local by default; DESTDIR stages it elsewhere.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package (build/truckyard_*.deb) of what install puts in /usr.
package: build
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf build build-asan build-fuzz
