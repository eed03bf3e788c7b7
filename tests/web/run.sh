#!/usr/bin/env bash
# Browser tests of the web terminal: headless Chromium drives the test
# server on loopback (node's test runner, playwright-core).
#
#   tests/web/run.sh BUILD/tests/web/gw_web_test_server
#
# Runs browser.test.mjs (the web terminal on its test screen), the walks
# through the real screens, checked in the databases through the test
# server: walk.test.mjs (orders), labels.test.mjs (shelf labels and prices),
# supplier.test.mjs (receiving against a supplier order), receipts.test.mjs
# (a receipt sent to a till), supplier_orders.test.mjs (a new supplier
# order) and returns.test.mjs (a return note to a supplier),
# pairing.test.mjs (a terminal pairing over HTTPS), camera.test.mjs
# (scanning with Chromium's fake camera playing generated barcodes),
# screens.test.mjs (every screen of the demo store at phone sizes) and
# dropout.test.mjs (scans through a Wi-Fi dropout and a lost answer), one
# file after the other. The walks then run once more with the store's
# databases in a private PostgreSQL server that scripts/pg-test-server.sh
# starts (or the one GW_TEST_POSTGRES names).
#
# Installs what is missing (Chromium, Node.js, zint and ffmpeg from Debian,
# playwright-core as locked in package-lock.json), builds nothing, leaves a
# screenshot of the start screen in artifacts/ and one of every screen of
# the demo at each phone size in artifacts/screens/WIDTHxHEIGHT/, exits
# non-zero when a test fails.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
server="${1:?usage: tests/web/run.sh PATH/TO/gw_web_test_server}"
server="$(realpath "$server")"
if [ ! -x "$server" ]; then
  echo "run.sh: $server is not an executable" >&2
  exit 2
fi

missing=()
[ -x /usr/bin/chromium ] || missing+=(chromium)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
command -v zint >/dev/null || missing+=(zint)
command -v ffmpeg >/dev/null || missing+=(ffmpeg)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

cd "$here"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
wanted="$(node -p "require('./package-lock.json').packages['node_modules/playwright-core'].version")"
installed="$(node -p "try { require('./node_modules/playwright-core/package.json').version } catch { '' }")"
if [ "$wanted" != "$installed" ]; then
  npm ci --no-audit --no-fund
fi

mkdir -p "$root/artifacts"
GW_WEB_TEST_SERVER="$server" GW_ARTIFACTS="$root/artifacts" \
  timeout 1500 node --test --test-concurrency=1 --test-timeout=300000 \
    browser.test.mjs walk.test.mjs labels.test.mjs supplier.test.mjs receipts.test.mjs \
    supplier_orders.test.mjs returns.test.mjs pairing.test.mjs camera.test.mjs screens.test.mjs \
    dropout.test.mjs

pg_dir="/tmp/gw-web-pg-$$"
if [ -n "${GW_TEST_POSTGRES:-}" ]; then
  pg_uri="$GW_TEST_POSTGRES"
else
  trap '"$root/scripts/pg-test-server.sh" stop "$pg_dir"' EXIT
  "$root/scripts/pg-test-server.sh" start "$pg_dir"
  pg_uri="postgresql://postgres@/postgres?host=$pg_dir"
fi
GW_WEB_TEST_SERVER="$server" GW_WEB_TEST_POSTGRES="$pg_uri" \
  timeout 900 node --test --test-concurrency=1 --test-timeout=300000 \
    walk.test.mjs labels.test.mjs supplier.test.mjs receipts.test.mjs \
    supplier_orders.test.mjs returns.test.mjs
