# Thin wrapper over CMake and CTest. `make run` and `make test` install what is
# missing, build and run; see README.md.
JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test
# Seconds each fuzz target runs in `make fuzz`.
FUZZ_SECONDS ?= 300

.PHONY: deps run test build build-test bench fuzz clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The isometric sample, its last frame written to $(BUILD)/frame.png.
run: build
	scripts/run-sample.sh $(BUILD)/corvanta samples/iso --frame-file $(abspath $(BUILD))/frame.png

build-test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCORVANTA_SANITIZE=ON >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)

# The tests, then a short bounded search of every fuzz target (clang build).
test: build-test
	scripts/run-tests.sh $(TEST_BUILD) $(JOBS)
	scripts/fuzz.sh search $(JOBS)

# The frame benchmark compares with `love` when it can be installed.
bench: deps
	@scripts/install-deps.sh bench || echo "love is not installed: the frame benchmark runs without its comparison"
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCORVANTA_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS; corpora are kept outside the repository.
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz.sh run $(JOBS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) build-bench build-fuzz
