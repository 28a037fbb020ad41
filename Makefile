# The two commands of the README, plus a few conveniences. The build itself is CMake.
.PHONY: all deps build-run configure build install run test sanitize bench demo fuzz format clean web serve-web

# Each preset builds in a folder of its own: run in build-run, default in build, ci in
# build-ci, sanitize, fuzz and web in build-sanitize, build-fuzz and build-web.
PRESET ?= default
PREFIX ?= /usr/local
BUILD_DIR := $(if $(filter ci,$(PRESET)),build-ci,build)
CTEST_JOBS ?= $(shell nproc)

all: build

# Everything any target needs; each target below installs only what it needs itself.
deps:
	@tools/install-deps run test web

# The program alone, without the tests and benchmarks: what make run and make install need.
build-run:
	@tools/install-deps run
	cmake --preset run >/dev/null
	cmake --build --preset run

configure:
	@tools/install-deps test web
	cmake --preset $(PRESET) >/dev/null

build: configure
	cmake --build --preset $(PRESET)

# The program, its data, its manual page and its desktop entry under PREFIX.
install: build-run
	cmake --install build-run --prefix $(PREFIX)

run: build-run
	cd data && ../build-run/orbigon

demo: build-run
	cd data && ../build-run/orbigon --keys DEMO.KEYS --animation ../build-run/demo.gif

# The suite includes the web page in a browser, so the page is built first.
test: build web
	ctest --preset $(PRESET) -j $(CTEST_JOBS)

sanitize:
	@tools/install-deps test
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize -j $(CTEST_JOBS)

# The web page in web/: the program built for WebAssembly with emscripten, and its page.
web:
	@tools/install-deps web
	cmake --preset web >/dev/null
	cmake --build --preset web

# Serves web/ on this machine only; open the address it prints.
serve-web: web
	node tools/serve-web.mjs web $(or $(PORT),8080)

# orbigon_bench last: its last line is the integrator's speedup over Boost.Odeint.
bench: build
	$(BUILD_DIR)/bench/orbigon_system_bench
	$(BUILD_DIR)/bench/orbigon_sun_bench
	$(BUILD_DIR)/bench/orbigon_sgp4_bench
	$(BUILD_DIR)/bench/orbigon_observer_bench
	$(BUILD_DIR)/bench/orbigon_redraw_bench
	$(BUILD_DIR)/bench/orbigon_bench

fuzz:
	@tools/install-deps test
	cmake --preset fuzz
	cmake --build --preset fuzz
	tools/run-fuzzers build-fuzz

format:
	find src tests bench fuzz tools -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf build build-run build-ci build-sanitize build-fuzz build-web web
