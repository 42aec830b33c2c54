# Shared by the web build's scripts: checks the tools, says exactly what is
# missing and how to add it, and sets up emscripten's environment.

web_fail() { printf 'web: %s\n' "$*" >&2; exit 1; }

web_missing_deb_src() {
  cat >&2 <<MSG
web: apt cannot find the source package '$1'.
The web build compiles its libraries from the Debian source packages, which
needs a deb-src entry for this machine's Debian sources. As root, add:

  cat > /etc/apt/sources.list.d/debian-src.sources <<'SRC'
  Types: deb-src
  URIs: http://deb.debian.org/debian
  Suites: $(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}") $(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")-updates
  Components: main
  Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
  SRC
  apt-get update

then run the command again.
MSG
}

for tool in emcc emcmake dpkg-source tclsh ninja; do
  command -v "$tool" >/dev/null 2>&1 ||
    web_fail "'$tool' is missing: run 'make web-setup' (it installs emscripten, tcl, ninja-build and chromium)"
done

# emcc's optimiser needs Debian's acorn, which a node that is not Debian's own
# does not find by itself.
if [ -d /usr/share/nodejs ]; then
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
fi
