#!/usr/bin/env bash
# Builds the game for the browser into build/web/: the page, the script and
# its wasm, the packed assets, the manifest, icons and the offline worker.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
here="$root/scripts/web"
# shellcheck source=env.sh
source "$here/env.sh"
jobs="${WEB_JOBS:-6}"

if [ -n "${WEB_DEPS_PREFIX:-}" ]; then
  prefix="$WEB_DEPS_PREFIX"
else
  # One build of the libraries at a time: two builds of one cache would
  # clear each other's work.
  cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/pellix"
  mkdir -p "$cache_root"
  exec 8>"$cache_root/web-deps.lock"
  if ! flock -n 8; then
    echo "web: another build is making the libraries ($cache_root); waiting for it" >&2
    flock 8
  fi
  prefix="$(bash "$here/deps.sh" | tail -n1)"
  exec 8>&-
fi
out="$root/build/web"
work="$root/build/web-cmake"

# The sounds are rendered by the desktop build's tool, as for the window, in
# the desktop build of PRESET (the Makefile's).
preset="${PRESET:-release}"
echo "web: rendering the sounds (the $preset build's pellix_sounds)" >&2
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target pellix_sounds -j "$jobs" >/dev/null

echo "web: compiling the game" >&2
emcmake cmake -S "$root" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPELLIX_BUILD_TESTS=OFF -DPELLIX_BUILD_BENCH=OFF -DPELLIX_WARNINGS_AS_ERRORS=ON \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=BOTH \
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=BOTH >"$work.configure.log" 2>&1 ||
  { tail -n 30 "$work.configure.log" >&2; exit 1; }
cmake --build "$work" --target pellix_web -j "$jobs"

echo "web: packing the page" >&2
stage="$work/stage"
rm -rf "$stage" "$out"
mkdir -p "$stage/assets/fonts" "$out"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
  "$stage/assets/fonts/"
cp -r "$root/build/$preset/assets/Sounds" "$stage/assets/"
python3 /usr/share/emscripten/tools/file_packager.py "$out/pellix.data" --preload "$stage/assets@/assets" \
  --js-output="$out/pellix-data.js" 2>&1 >/dev/null | { grep -v "FORCE_FILESYSTEM" >&2 || true; }
cp "$work/app/pellix_web.js" "$work/app/pellix_web.wasm" "$out/"
cp "$root/web/index.html" "$root/web/manifest.webmanifest" "$root/web/icon.svg" \
  "$root/web/icon-192.png" "$root/web/icon-512.png" "$out/"
id="$(cat "$out"/* | sha256sum | cut -c1-12)"
sed "s/@PELLIX_BUILD_ID@/$id/" "$root/web/sw.js" >"$out/sw.js"
echo "web: built build/web/ ($id)" >&2
