# Shared by the web build's scripts: checks the tools, says exactly what is
# missing and how to add it, and sets up emscripten's environment.

web_fail() { printf 'web: %s\n' "$*" >&2; exit 1; }

# shellcheck source=sources.sh
source "$(dirname "${BASH_SOURCE[0]}")/sources.sh"

for tool in emcc emcmake dpkg-source tclsh ninja; do
  command -v "$tool" >/dev/null 2>&1 ||
    web_fail "'$tool' is missing: run 'make web-setup' (it installs emscripten, tcl, ninja-build and chromium)"
done

# emcc's optimiser needs Debian's acorn, which a node that is not Debian's own
# does not find by itself.
if [ -d /usr/share/nodejs ]; then
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
fi
