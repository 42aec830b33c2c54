#!/usr/bin/env bash
# Installs the Debian packages the web build and its browser test need, and
# makes sure that the libraries' source packages can be had.
set -euo pipefail

packages=(emscripten tcl ninja-build dpkg-dev chromium nodejs)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    # A node that is not Debian's own (say, from NodeSource) serves as well.
    if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); elif command -v sudo >/dev/null 2>&1; then sudo=(sudo); else
    echo "web setup: these packages are missing and I am not root and have no sudo: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq || echo "web setup: apt-get update failed; trying with the package lists I have" >&2
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" || {
    echo "web setup: installing ${missing[*]} failed; see the messages above" >&2; exit 1; }
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=env.sh
source "$here/env.sh"
# The libraries are built from Debian's source packages. Root (as CI runs)
# adds the deb-src entries of the machine's own Debian archives; anyone else
# is told exactly what to add.
if ! web_has_source libsdl2; then
  if [ "$(id -u)" -eq 0 ]; then
    web_add_debian_src libsdl2 || exit 1
  else
    web_missing_deb_src libsdl2
    exit 1
  fi
fi
