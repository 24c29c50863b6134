# SPDX-License-Identifier: GPL-2.0-or-later
# The two commands: `make run` and `make test`. Everything else is set up by them.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
PORT ?= 8000

.PHONY: run test bench build build-test setup setup-test setup-deb deb lint clean web web-serve build-web-test scorm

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

# The browser build and, for the tests, the same program for node and the
# learning-platform package (build/wasm/geodrill-scorm-VERSION.zip).
build-web-test: setup-test
	@cmake --preset web >/dev/null
	@cmake --build build/wasm -j $(JOBS)
	@cmake --build build/wasm --target scorm >/dev/null

test: build-test build-web-test
	@cd build/test && ctest --output-on-failure -j $(JOBS)
	@if command -v run-clang-tidy >/dev/null; then $(MAKE) --no-print-directory lint; \
	else echo "clang-tidy is not installed: lint skipped (scripts/setup.sh --test installs it)"; fi

# ESLint (eslint.config.mjs) over the page's scripts, the report's and the node tests;
# clang-tidy (.clang-tidy) over every source the build compiles: tools, fuzz and bench
# too; the lint preset is configured only, for its compile_commands.json.
LINT_JOBS ?= 2
lint: setup-test
	@tests/web/node_modules/.bin/eslint --max-warnings 0 && echo "lint: JavaScript clean"
	@command -v run-clang-tidy >/dev/null || { echo "lint needs clang-tidy: scripts/setup.sh --test" >&2; exit 1; }
	@cmake --preset lint >/dev/null
	@run-clang-tidy -quiet -j $(LINT_JOBS) -p build/lint '^$(CURDIR)/(src|tests|tools|fuzz|bench)/' >build/lint/clang-tidy.log 2>&1 \
	  && echo "lint: clean" \
	  || { sed 's/\x1b\[[0-9;]*m//g' build/lint/clang-tidy.log | grep -E -A3 'error:|warning:' | grep -v '^clang-tidy' >&2; echo "lint: see build/lint/clang-tidy.log" >&2; exit 1; }

# The page in build/web/, ready for any static web server.
web:
	@scripts/setup.sh --web
	@cmake --preset web >/dev/null
	@cmake --build build/wasm -j $(JOBS) --target web_site
	@echo "The page is in build/web/ (make web-serve shows it)"

# Compressed, with the types a browser needs (scripts/serve_web.py).
web-serve: web
	@python3 scripts/serve_web.py build/web $(PORT)

# The page as a SCORM 1.2 package for a learning platform, here as
# geodrill-scorm-VERSION.zip. MASTERY: the grade counted as passed (empty: none).
MASTERY ?= 60
scorm: web
	@cmake -DGEODRILL_SCORM_MASTERY="$(MASTERY)" build/wasm >/dev/null
	@rm -f build/wasm/geodrill-scorm-*.zip
	@cmake --build build/wasm --target scorm
	@cp build/wasm/geodrill-scorm-*.zip .
	@ls geodrill-scorm-*.zip

# Every benchmark against its bare program, on a virtual display (bench/run.sh).
bench:
	@bench/run.sh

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
