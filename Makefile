# Nestwork: `make` installs what is missing and builds the product into build/dist/; `make test` runs every test.
SHELL := /bin/bash
.DEFAULT_GOAL := all

DIST := build/dist
WIN_BUILD := build/win
NATIVE_BUILD := build/native
JOBS := $(shell nproc 2>/dev/null || echo 2)

node_tests = $(sort $(shell find $(1) -name '*.test.js' 2>/dev/null))

.PHONY: all deps page windows test test-native test-model test-cli test-page test-windows test-e2e bench demo screenshots clean

all: deps page windows

deps:
	@tools/install-deps.sh

page: deps
	@tools/stage-page.sh

# Cross-builds the Windows programs; the setup program embeds the staged page files and the launcher.
windows: deps page
	@if [[ -f CMakeLists.txt ]]; then \
	  cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/tools/mingw-w64.cmake -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null && \
	  cmake --build $(WIN_BUILD) -j $(JOBS) && \
	  cmake --install $(WIN_BUILD) --prefix $(CURDIR)/$(DIST) >/dev/null && \
	  tools/report-sizes.sh $(DIST) $(WIN_BUILD)/setup && \
	  echo "winget manifests: $$(ls -d $(WIN_BUILD)/winget/manifests/*/*/*/*)"; \
	fi

test: all test-native
	node --test $(call node_tests,tests)

test-native: deps
	@if [[ -f tests/native/CMakeLists.txt ]]; then \
	  cmake -S tests/native -B $(NATIVE_BUILD) >/dev/null && \
	  cmake --build $(NATIVE_BUILD) -j $(JOBS) && \
	  ctest --test-dir $(NATIVE_BUILD) --output-on-failure; \
	fi

test-model: deps
	node --test $(call node_tests,tests/model)

test-cli: deps
	node --test $(call node_tests,tests/cli)

test-page: page
	node --test $(call node_tests,tests/page)

test-windows: all
	node --test $(call node_tests,tests/launcher tests/setup)

test-e2e: all
	node --test $(call node_tests,tests/e2e)

bench: all
	@for b in $(sort $(wildcard bench/*.bench.js)); do node $$b || exit 1; done

demo: all
	@tools/demo.sh

screenshots: all
	@node tools/screenshots.js

clean:
	rm -rf build
