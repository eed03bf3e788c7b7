#!/usr/bin/env bash
# Sets up what is missing, builds the program alone (scripts/test.sh builds
# the tests), creates the demo store in ./demo-data (once) and serves it to
# the terminals' browsers on http://127.0.0.1:8080/. Ctrl+C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --target gestione-wifi build
echo "==> demo store in ${DEMO_DATA:-demo-data}, then the server (Ctrl+C stops it)"
exec build/src/app/gestione-wifi demo --data "${DEMO_DATA:-demo-data}" "$@"
