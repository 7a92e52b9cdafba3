# make run  - install what is missing, build, start the application
# make test - install what is missing, build, run every test
# make screenshots - every screen at three widths in both themes, with an index page
#                    (the "screenshots" and "ui" labels)
# SANITIZE=address,undefined (with any of the targets): built with clang's sanitizers, in a
#                    folder of its own
SANITIZE ?=
ifeq ($(SANITIZE),)
BUILD_DIR ?= build
else
BUILD_DIR ?= build-sanitize
endif
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Paths below the checkout are hashed relative to it, so fresh clones reuse ccache's results.
export CCACHE_BASEDIR ?= $(CURDIR)

.PHONY: all deps configure build run test bench clean screenshots

all: build

deps:
	@bash scripts/install-deps.sh $(if $(SANITIZE),sanitize)

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ] || \
	  ! grep -qx 'KELVU_SANITIZE:STRING=$(SANITIZE)' $(BUILD_DIR)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELVU_SANITIZE=$(SANITIZE) \
	    $(CMAKE_FLAGS); \
	fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run-app.sh $(BUILD_DIR)

test: build
	@bash scripts/run-tests.sh $(BUILD_DIR)

screenshots: build
	@bash scripts/screenshots.sh $(BUILD_DIR)

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@for b in $(BUILD_DIR)/bin/*_bench; do echo "== $$b"; "$$b"; done

clean:
	rm -rf $(BUILD_DIR)
