#!/usr/bin/env bash
# Refreshes the camera's barcode decoder vendored into the browser client:
# the npm package barcode-detector (a BarcodeDetector polyfill) and the
# WebAssembly build of the ZXing-C++ reader it runs on, from the package
# zxing-wasm at the version barcode-detector depends on. The store's
# network has no internet, so the server serves both itself.
#
#   scripts/update-barcode-detector.sh [VERSION]    (default: the latest)
#
# Writes src/web/assets/vendor/barcode-detector/: polyfill.js (the IIFE
# build, which defines window.BarcodeDetector where the browser has none),
# zxing_reader.wasm, the licences and VERSIONS. Checks that the .wasm is the
# one the polyfill was built for (its SHA-256). Needs npm and node; then
# rebuild the program, which embeds the files.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
dest="$root/src/web/assets/vendor/barcode-detector"
version="${1:-latest}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

unpack() {
  local tarball
  tarball="$(npm pack --silent --no-audit --no-fund "$1" | tail -n 1)"
  mkdir "$2"
  tar -xzf "$tarball" -C "$2" --strip-components=1
}

unpack "barcode-detector@$version" detector
detector_version="$(node -p "require('./detector/package.json').version")"
zxing_wanted="$(node -p "require('./detector/package.json').dependencies['zxing-wasm']")"
unpack "zxing-wasm@$zxing_wanted" zxing
zxing_version="$(node -p "require('./zxing/package.json').version")"

polyfill=detector/dist/iife/polyfill.js
wasm=zxing/dist/reader/zxing_reader.wasm
wasm_sha256="$(sha256sum "$wasm" | cut -d ' ' -f 1)"
if ! grep -q "$wasm_sha256" "$polyfill"; then
  echo "update-barcode-detector: zxing-wasm $zxing_version is not the build barcode-detector" \
    "$detector_version was made for (SHA-256 of the .wasm not in the polyfill)" >&2
  exit 1
fi
zxing_cpp_commit="$(grep -o '`[0-9a-f]\{40\}`' "$polyfill" | head -n 1 | tr -d '`')"

mkdir -p "$dest"
cp "$polyfill" "$dest/polyfill.js"
cp "$wasm" "$dest/zxing_reader.wasm"
cp detector/LICENSE "$dest/LICENSE.barcode-detector"
cp zxing/LICENSE "$dest/LICENSE.zxing-wasm"
# The reader inside the .wasm is ZXing-C++, under the Apache License 2.0.
cp /usr/share/common-licenses/Apache-2.0 "$dest/LICENSE.zxing-cpp"
cat > "$dest/VERSIONS" <<EOF
barcode-detector $detector_version (MIT, LICENSE.barcode-detector): dist/iife/polyfill.js as polyfill.js
zxing-wasm $zxing_version (MIT, LICENSE.zxing-wasm): dist/reader/zxing_reader.wasm
ZXing-C++ commit $zxing_cpp_commit (Apache-2.0, LICENSE.zxing-cpp), built into the .wasm
polyfill.js SHA-256 $(sha256sum "$dest/polyfill.js" | cut -d ' ' -f 1)
zxing_reader.wasm SHA-256 $wasm_sha256
Refreshed with scripts/update-barcode-detector.sh
EOF
echo "barcode-detector $detector_version, zxing-wasm $zxing_version in ${dest#"$root"/}"
