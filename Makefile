# Entry points for a fresh Debian machine:
#   make run            install what is missing, build, start the game
#   make test           install what is missing, build, run every test (window tests under a private Xvfb)
#   make test-sanitize  every test built with AddressSanitizer and UBSan (build-asan/), then the tests
#                       that use threads built with ThreadSanitizer (build-tsan/)
#   make fuzz           build every fuzz target with clang (build-fuzz/) and run each FUZZ_SECONDS
#   make bench          build and run the benchmarks (those that need a window under a private Xvfb)

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
ASAN_DIR   ?= build-asan
TSAN_DIR   ?= build-tsan
FUZZ_DIR   ?= build-fuzz
FUZZ_SECONDS ?= 60

BUILD_PACKAGES := cmake ninja-build g++ pkg-config \
	libsdl2-dev libglew-dev libfreetype-dev libcurl4-openssl-dev libssl-dev liblzma-dev libjpeg-dev \
	liblodepng-dev libzip-dev libsoundtouch-dev libmpg123-dev libvorbis-dev libsndfile1-dev \
	fonts-dejavu-core fonts-lato fonts-font-awesome libgtest-dev libgmock-dev libbenchmark-dev
# clang for the fuzz targets; its sanitizer and libFuzzer runtimes are only recommended on Debian 12.
FUZZ_PACKAGES := clang libclang-rt-14-dev llvm
TEST_PACKAGES := xvfb xauth libgl1-mesa-dri mesa-utils python3 openssl sox lame vorbis-tools xdotool
OPTIONAL_PACKAGES := ccache

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build run test test-sanitize test-asan test-tsan fuzz bench clean

all: build

# Install only what is missing: one apt-get update, then one install.
deps:
	@missing=""; \
	for p in $(BUILD_PACKAGES) $(TEST_PACKAGES) $(FUZZ_PACKAGES) $(OPTIONAL_PACKAGES); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD_DIR)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd $(BUILD_DIR)/run && ./rova

# A failed test runs once more: the end-to-end tests drive the game through the X server on the
# clock, and a loaded machine can make one miss its moment; a real fault fails both runs.
test: build
	scripts/with-xvfb.sh ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 300 --repeat until-pass:2

# The same tests, built with sanitizers in build folders of their own; any report fails the run.
test-sanitize: test-asan test-tsan

# A failed sanitized test runs again, as in `test`, but a sanitizer report in any run fails the
# whole run. Under AddressSanitizer it gets two more runs: LeakSanitizer's own tracer crashes at
# exit now and then ("Tracer caught signal 11", in about two test runs of a whole run on a busy
# machine) instead of checking. With Mesa's shader disk cache, whose thread winds down at exit,
# it crashed so in about every other run of the GL text test beside the other GL tests, and in
# none of 20 without it: this run uses no shader disk cache (the ThreadSanitizer run keeps it,
# its end-to-end games would start too slowly without).
test-asan: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DROVA_SANITIZE=address
	cmake --build $(ASAN_DIR) -j $(JOBS)
	MESA_SHADER_CACHE_DISABLE=true scripts/with-xvfb.sh scripts/with-sanitizers.sh ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS) --timeout 600 --repeat until-pass:3 \
		--output-log $(ASAN_DIR)/ctest-output.log
	scripts/sanitizer-reports.sh $(ASAN_DIR)/ctest-output.log

# Under ThreadSanitizer only the tests whose sources start threads (ROVA_THREAD_TEST_PATTERN in
# CMakeLists.txt says which) and do not only draw; the rest would only run slower.
test-tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DROVA_SANITIZE=thread
	cmake --build $(TSAN_DIR) -j $(JOBS)
	scripts/with-xvfb.sh scripts/with-sanitizers.sh ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) --timeout 600 --repeat until-pass:2 \
		--output-log $(TSAN_DIR)/ctest-output.log
	scripts/sanitizer-reports.sh $(TSAN_DIR)/ctest-output.log

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DROVA_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_DIR) --target rova_fuzz -j $(JOBS)
	scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(JOBS)

# Some benchmarks open a window, so all run under a private Xvfb as the tests do, in the
# benchmarks' own folder (the engine loads its fonts from there and writes its data folders there).
bench: build
	cd $(BUILD_DIR)/bench && $(CURDIR)/scripts/with-xvfb.sh ./rova_bench

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR)
