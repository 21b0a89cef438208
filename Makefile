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

run: build
	scripts/run-sample.sh $(BUILD)/corvanta samples/hello

build-test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCORVANTA_SANITIZE=ON >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)

# The tests, then a short bounded search of every fuzz target (clang build).
test: build-test
	scripts/run-tests.sh $(TEST_BUILD) $(JOBS)
	scripts/fuzz.sh search $(JOBS)

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCORVANTA_BENCH=ON >/dev/null
	cmake --build build-bench -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS; corpora are kept outside the repository.
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz.sh run $(JOBS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) build-bench build-fuzz
