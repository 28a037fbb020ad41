# The two commands of the README, plus a few conveniences. The build itself is CMake.
.PHONY: all deps configure build install run test sanitize bench demo fuzz format clean web serve-web

PRESET ?= default
PREFIX ?= /usr/local
BUILD_DIR := build
CTEST_JOBS ?= $(shell nproc)

all: build

deps:
	@tools/install-deps

configure: deps
	cmake --preset $(PRESET) >/dev/null

build: configure
	cmake --build --preset $(PRESET)

# The program, its data, its manual page and its desktop entry under PREFIX.
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

run: build
	cd data && ../$(BUILD_DIR)/orbigon

demo: build
	cd data && ../$(BUILD_DIR)/orbigon --keys DEMO.KEYS

# The suite includes the web page in a browser, so the page is built first.
test: build web
	ctest --preset $(PRESET) -j $(CTEST_JOBS)

sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize -j $(CTEST_JOBS)

# The web page in web/: the program built for WebAssembly with emscripten, and its page.
web: deps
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

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	tools/run-fuzzers build-fuzz

format:
	find src tests bench fuzz tools -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf build build-sanitize build-fuzz build-web web
