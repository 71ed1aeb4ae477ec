# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
# The sanitizer builds (clang): address and undefined behaviour with the fuzz targets, and threads.
ASAN_DIR ?= $(BUILD_DIR)-asan
TSAN_DIR ?= $(BUILD_DIR)-tsan
# Lets ccache reuse objects between clones of the project in different folders.
export CCACHE_BASEDIR ?= $(CURDIR)
JOBS ?= $(shell nproc)
# How long `make fuzz` runs each fuzz target, in seconds (`make test` runs each for 20).
FUZZ_SECONDS ?= 600

CLANG_CONFIGURE = cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null

# What `make run` needs: the plug-in in every format and the render tool, not the tests.
RUN_TARGETS = Deepline_All deepline-render

.PHONY: deps configure build build-run run test test-asan asan fuzz tsan soak bench clean

deps:
	@scripts/deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

build-run: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target $(RUN_TARGETS)

run: build-run
	@scripts/install-plugins $(BUILD_DIR)
	@mkdir -p out
	@$(BUILD_DIR)/bin/deepline-render --demo --out out/demo-out.wav

# The whole suite, then the same test programs and the fuzz targets under the sanitizers.
test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)
	@$(MAKE) --no-print-directory test-asan

asan: deps
	@$(CLANG_CONFIGURE) -B $(ASAN_DIR) -DDEEPLINE_SANITIZE=address,undefined -DDEEPLINE_FUZZ=ON
	@cmake --build $(ASAN_DIR) --parallel $(JOBS) --target deepline-test-programs

test-asan: asan
	@cd $(ASAN_DIR) && ctest --output-on-failure --parallel $(JOBS)

fuzz: asan
	@cd $(ASAN_DIR) && FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --output-on-failure --parallel $(JOBS) \
		--timeout $$(( $(FUZZ_SECONDS) + 300 )) -R '^fuzz\.'

# The threading test under ThreadSanitizer, in a build of its own.
tsan: deps
	@$(CLANG_CONFIGURE) -B $(TSAN_DIR) -DDEEPLINE_SANITIZE=thread
	@cmake --build $(TSAN_DIR) --parallel $(JOBS) --target deepline-thread-tests
	@cd $(TSAN_DIR) && ctest --output-on-failure -R '^deepline-thread-tests'

# Ten minutes of audio through the full chain: no drift in CPU per block, no denormal slowdown.
soak: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target deepline-soak
	@$(BUILD_DIR)/tests/soak/deepline-soak

bench: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS) --target deepline-bench
	@$(BUILD_DIR)/bench/deepline-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

clean:
	@rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR)
