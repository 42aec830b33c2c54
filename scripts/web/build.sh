#!/usr/bin/env bash
# Builds the game for the browser into build/web/: the page, the script and
# its wasm, the packed assets, the manifest, icons and the offline worker.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
here="$root/scripts/web"
# shellcheck source=env.sh
source "$here/env.sh"
jobs="${WEB_JOBS:-6}"

prefix="${WEB_DEPS_PREFIX:-$(bash "$here/deps.sh" | tail -n1)}"
out="$root/build/web"
work="$root/build/web-cmake"

# The sounds are rendered by the desktop build's tool, as for the window.
echo "web: rendering the sounds" >&2
cmake --preset release >/dev/null
cmake --build --preset release --target pellix_sounds -j "$jobs" >/dev/null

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
cp -r "$root/build/release/assets/Sounds" "$stage/assets/"
python3 /usr/share/emscripten/tools/file_packager.py "$out/pellix.data" --preload "$stage/assets@/assets" \
  --js-output="$out/pellix-data.js" 2>&1 >/dev/null | { grep -v "FORCE_FILESYSTEM" >&2 || true; }
cp "$work/app/pellix_web.js" "$work/app/pellix_web.wasm" "$out/"
cp "$root/web/index.html" "$root/web/manifest.webmanifest" "$root/web/icon.svg" \
  "$root/web/icon-192.png" "$root/web/icon-512.png" "$out/"
id="$(cat "$out"/* | sha256sum | cut -c1-12)"
sed "s/@PELLIX_BUILD_ID@/$id/" "$root/web/sw.js" >"$out/sw.js"
echo "web: built build/web/ ($id)" >&2
