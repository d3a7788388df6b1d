#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds everything.
# Usage: ./setup.sh [build-folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")"
BUILD=${1:-build}

PACKAGES=(cmake g++ make qt6-base-dev qt6-serialport-dev libzint-dev libsqlite3-dev zlib1g-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-noto-core
          poppler-utils socat sqlite3 zbar-tools libxml2-utils mdbtools-dev
          qt6-translations-l10n)
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
