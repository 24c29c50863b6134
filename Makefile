# The two commands: `make run` and `make test`. Everything else is set up by them.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: run test bench build build-test setup setup-test clean

setup:
	@scripts/setup.sh

setup-test:
	@scripts/setup.sh --test

build: setup
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS)

run: build
	./build/release/geodrill $(ARGS)

build-test: setup-test
	@cmake --preset test >/dev/null
	@cmake --build build/test -j $(JOBS)

test: build-test
	@cd build/test && ctest --output-on-failure -j $(JOBS)

# Every benchmark against its bare program, on a virtual display (bench/run.sh).
bench:
	@bench/run.sh

clean:
	rm -rf build
