# Two entry points for a fresh Debian machine:
#   make run   install what is missing, build, start the game
#   make test  install what is missing, build, run every test (window tests under a private Xvfb)

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)

BUILD_PACKAGES := cmake ninja-build g++ pkg-config \
	libsdl2-dev libglew-dev libfreetype-dev libcurl4-openssl-dev liblzma-dev libjpeg-dev \
	liblodepng-dev libzip-dev libsoundtouch-dev libmpg123-dev libvorbis-dev libsndfile1-dev \
	fonts-dejavu-core fonts-lato fonts-font-awesome libgtest-dev libgmock-dev libbenchmark-dev
TEST_PACKAGES := xvfb xauth libgl1-mesa-dri mesa-utils python3 openssl sox lame vorbis-tools xdotool
OPTIONAL_PACKAGES := ccache

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build run test bench clean

all: build

# Install only what is missing: one apt-get update, then one install.
deps:
	@missing=""; \
	for p in $(BUILD_PACKAGES) $(TEST_PACKAGES) $(OPTIONAL_PACKAGES); do \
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

test: build
	scripts/with-xvfb.sh ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 300

bench: build
	$(BUILD_DIR)/bench/rova_bench

clean:
	rm -rf $(BUILD_DIR)
