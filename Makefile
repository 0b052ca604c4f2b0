# One-command entry points: each installs what is missing, configures and builds.
BUILD ?= build
JOBS ?= $(shell nproc)
TYPE ?= RelWithDebInfo

.PHONY: all deps build play test bench clean

all: build

deps:
	@tools/scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

play: build
	cd $(BUILD)/run && ./tarnvik.dat

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true; done; true

clean:
	rm -rf $(BUILD)
