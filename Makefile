# Torvy: the two set-up commands are `make play` and `make test`; a bare `make` builds.
SHELL      := /bin/bash
BUILD      ?= build
BUILD_TYPE ?= Release
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build game play test bench format-check layer-check length-check \
	clean

all: build

deps:
	@scripts/deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_ARGS) >/dev/null

# Ninja's per-file lines would bury the summary; errors and warnings still show in full.
build: configure
	@echo "building $(BUILD) ($(BUILD_TYPE))"
	@cmake --build $(BUILD) -j $(JOBS) -- --quiet

# The game alone, without the tests, tools and benchmarks: what a player needs to play.
game: configure
	@echo "building the game in $(BUILD) ($(BUILD_TYPE))"
	@cmake --build $(BUILD) -j $(JOBS) --target torvy -- --quiet

play: game
	./$(BUILD)/torvy

# One line per failing test and CTest's summary; a passing test prints nothing.
test: build
	@echo "testing $(BUILD)"
	@set -o pipefail; cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300 \
	  | grep -Ev '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$$|^Test project |^ *Start +[0-9]+: |^$$'

bench: build
	./$(BUILD)/torvy_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# Every tracked source file as the repo's .clang-format lays it out.
format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# Every include in src/ keeps the order of src/layers.txt; the check's own tests first.
layer-check:
	@python3 scripts/test_check_layers.py -q
	@python3 scripts/check_layers.py

# No function in src/ over 80 lines but those scripts/long_functions.txt still lists; the check's
# own tests first.
length-check:
	@python3 scripts/test_check_function_lengths.py -q
	@python3 scripts/check_function_lengths.py

clean:
	rm -rf $(BUILD) build-asan
