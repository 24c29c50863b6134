# The two commands: `make run` and `make test`. Everything else is set up by them.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: run test build build-test setup setup-test setup-deb deb clean

setup:
	@scripts/setup.sh

setup-test:
	@scripts/setup.sh --test

setup-deb:
	@scripts/setup.sh --deb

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

# The Debian package of the release build, here as geodrill_VERSION_ARCH.deb, linted.
deb: setup-deb
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS)
	@rm -f build/release/geodrill_*.deb
	@cd build/release && cpack -G DEB >/dev/null
	@cp build/release/geodrill_*.deb .
	@ls geodrill_*.deb
	lintian --fail-on error --display-info geodrill_*.deb

clean:
	rm -rf build
