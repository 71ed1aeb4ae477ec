# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
# Lets ccache reuse objects between clones of the project in different folders.
export CCACHE_BASEDIR ?= $(CURDIR)
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench clean

deps:
	@scripts/deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	@scripts/install-plugins $(BUILD_DIR)
	@mkdir -p out
	@$(BUILD_DIR)/bin/deepline-render --demo --out out/demo-out.wav

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

bench: build
	@$(BUILD_DIR)/bench/deepline-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

clean:
	@rm -rf $(BUILD_DIR)
