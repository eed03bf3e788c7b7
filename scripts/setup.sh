#!/usr/bin/env bash
# Installs what building and running gestione-wifi needs on Debian, then
# configures and builds it: everything, or only the target given.
# Usage: scripts/setup.sh [--target NAME] [BUILD_DIR] [extra cmake args]
set -euo pipefail
cd "$(dirname "$0")/.."

target=()
if [ "${1:-}" = "--target" ]; then
  target=(--target "$2")
  shift 2
fi

packages=(g++ cmake make pkg-config sqlite3 libsqlite3-dev libpq-dev postgresql nlohmann-json3-dev
  libcpp-httplib-dev libboost-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcups2-dev cups)
echo "==> checking the Debian packages"
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

build_dir="${1:-build}"
shift || true
echo "==> configuring $build_dir"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
echo "==> building ${target[1]:-everything} in $build_dir"
cmake --build "$build_dir" -j"$(nproc)" "${target[@]}"
