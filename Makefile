# Two commands do everything: `make play` and `make test`.
PRESET ?= release
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: play test setup build sanitize tsan sanitize-clang fuzz bench format clean

setup:
	@bash scripts/setup.sh

build: setup
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

# When the game stops with its own message (status 1: no display, say), that
# message is all the player needs to read.
play: build
	@./build/$(PRESET)/app/pellix $(ARGS) || { s=$$?; [ $$s -eq 1 ] || exit $$s; }

test: build
	@ctest --preset $(PRESET)

sanitize:
	@$(MAKE) test PRESET=sanitize

# ThreadSanitizer over the tests where threads meet (see the tsan test preset).
tsan:
	@$(MAKE) test PRESET=tsan JOBS=$(or $(TSAN_JOBS),6)

# clang's sanitizers, with the check for doubles that do not fit their target type.
sanitize-clang:
	@$(MAKE) test PRESET=sanitize-clang

# Runs each libFuzzer target for FUZZ_SECONDS (default 60), in parallel.
fuzz: setup
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_TARGETS="$(FUZZ_TARGETS)" JOBS=$(JOBS) bash scripts/fuzz.sh

bench: build
	@./build/$(PRESET)/bench/pellix_bench $(ARGS)

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	@rm -rf build
