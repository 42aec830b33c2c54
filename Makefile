# Two commands do everything: `make play` and `make test`.
PRESET ?= release
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: play test setup build sanitize tsan sanitize-clang fuzz bench explore format clean web web-build web-setup web-test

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

# The explorer over many seeds side by side (see README, "Exploring").
SEEDS ?= 8
STEPS ?= 5000
explore: build
	@PRESET=$(PRESET) JOBS=$(JOBS) bash scripts/explore.sh $(SEEDS) $(STEPS)

bench: build
	@./build/$(PRESET)/bench/pellix_bench $(ARGS)

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

# The browser build (see "The web build" in the README). `make web` builds it
# into build/web/ and serves it on http://127.0.0.1:$(WEB_PORT).
WEB_PORT ?= 8080
web-setup: setup
	@bash scripts/web/setup.sh

web-build: web-setup
	@PRESET=$(PRESET) bash scripts/web/build.sh

web: web-build
	@echo "web: serving build/web/ on http://127.0.0.1:$(WEB_PORT) (Ctrl-C stops)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/web

# Plays the web build in headless Chromium over the DevTools protocol, after
# the check of the set-up's package sources.
web-test: web-build
	@bash tests/web/sources_test.sh
	@node tests/web/web_test.mjs --dir build/web $(ARGS)

clean:
	@rm -rf build
