# The two commands of the README, plus a few conveniences. The build itself is CMake.
.PHONY: all deps configure build run test sanitize bench demo fuzz format clean

PRESET ?= default
BUILD_DIR := build
CTEST_JOBS ?= $(shell nproc)

all: build

deps:
	@tools/install-deps

configure: deps
	cmake --preset $(PRESET) >/dev/null

build: configure
	cmake --build --preset $(PRESET)

run: build
	cd data && ../$(BUILD_DIR)/orbigon

demo: build
	cd data && ../$(BUILD_DIR)/orbigon --keys DEMO.KEYS

test: build
	ctest --preset $(PRESET) -j $(CTEST_JOBS)

sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize -j $(CTEST_JOBS)

# orbigon_bench last: its last line is the integrator's speedup over Boost.Odeint.
bench: build
	$(BUILD_DIR)/bench/orbigon_sun_bench
	$(BUILD_DIR)/bench/orbigon_bench

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	tools/run-fuzzers build-fuzz

format:
	find src tests bench fuzz tools -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf build build-sanitize build-fuzz
