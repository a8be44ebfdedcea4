# Vantrelo: install dependencies, build, run, test.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_BUILD_TYPE ?= RelWithDebInfo

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of its own; the first report fails the run.
SAN_BUILD ?= build-sanitize
SAN_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=0:detect_stack_use_after_return=1 \
          UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all deps configure build program run test test-sanitize clean

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(CMAKE_BUILD_TYPE)

# Everything, test programs included.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what the program needs: the executable, the ffmpeg adapter, the
# tsMuxeR stand-in, its pictures and profile.xml.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target program

run: program
	./$(BUILD)/bin/Vantrelo

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 900

test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRELO_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && QT_QPA_PLATFORM=offscreen VANTRELO_CLIP_CACHE=$(CURDIR)/$(BUILD)/tests/clips $(SAN_ENV) ctest --output-on-failure -j $(JOBS) --timeout 900

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
